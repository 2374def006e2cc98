// Dialog templates are added here with the dialogs.
