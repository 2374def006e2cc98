// Dialogs built from templates: the layout in dialog units, creation failures, the transfer of
// the record, edit limits with one byte per character, radio groups and the real modal loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/dialog.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "platform/window_impl.h"
#include "platform/x11.h"

namespace {

using platform::test::ModalRecord;

class Dialogs : public testing::Test {
 protected:
  void SetUp() override { platform::test::ClearModalLog(); }
  void TearDown() override { platform::test::ClearModalScript(); }

  // Runs `dialog` with `script` playing the user; returns Execute's result.
  static int Run(TDialog& dialog, std::function<int(TDialog&)> script) {
    platform::test::SetModalScript([script](const ModalRecord& r) {
      return r.kind == ModalRecord::Kind::Dialog ? script(*r.dialog) : IDOK;
    });
    return dialog.Execute();
  }
};

int Units(int value, int base, int per) { return (value * base + per / 2) / per; }

// The font's own base: the letters' average width (as the old dialogs took it) and its height.
int FontCharWidth() {
  const QFontMetrics m(QApplication::font());
  return (m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
}

TEST_F(Dialogs, LayoutIsTheTemplateInDialogUnitsOfTheSystemFont) {
  for (int id : {101, 104, 102}) {
    SCOPED_TRACE(id);
    const platform::DialogTemplate* layout = platform::FindDialogTemplate(id);
    ASSERT_NE(layout, nullptr);
    TDialog dialog(nullptr, id);
    const int result = Run(dialog, [&](TDialog& d) {
      const auto base = d.DialogBaseUnits();
      const int q = base.quarterCharWidth;
      EXPECT_EQ(base.charHeight, QFontMetrics(QApplication::font()).height());
      // Our font's texts run wider than the template's font did: the unit may grow, not much.
      EXPECT_GE(q, 4 * FontCharWidth());
      EXPECT_LE(q, 6 * FontCharWidth());
      EXPECT_EQ(d.Caption(), layout->caption);
      EXPECT_EQ(d.ClientSize(),
                (TSize{Units(layout->width, q, 16), Units(layout->height, base.charHeight, 8)}));
      for (std::size_t i = 0; i < layout->controlCount; ++i) {
        const platform::ControlTemplate& c = layout->controls[i];
        // Frames and labels too: nothing runs past the dialog's edges, where it would be cut.
        EXPECT_LE(c.x + c.width, layout->width) << "control " << i << " \"" << c.text << "\"";
        EXPECT_LE(c.y + c.height, layout->height) << "control " << i << " \"" << c.text << "\"";
        if (c.id == platform::kNoId) continue;
        const TRect r = d.ControlRect(c.id);
        EXPECT_EQ(r.left, Units(c.x, q, 16)) << c.id;
        EXPECT_EQ(r.top, Units(c.y, base.charHeight, 8)) << c.id;
        EXPECT_EQ(r.Width(), Units(c.width, q, 16)) << c.id;
        EXPECT_EQ(r.Height(), Units(c.height, base.charHeight, 8)) << c.id;
        EXPECT_EQ(d.IsEnabled(c.id), !(c.flags & platform::kDisabled)) << c.id;
      }
      EXPECT_TRUE(d.IsDefault(IDOK));
      // Every text shows whole: no label or button is cut off at its right.
      QWidget* shown = QApplication::activeModalWidget();
      EXPECT_NE(shown, nullptr);
      if (!shown) return IDCANCEL;
      std::vector<std::pair<QWidget*, QString>> texts;
      for (auto* b : shown->findChildren<QCheckBox*>()) texts.emplace_back(b, b->text());
      for (auto* b : shown->findChildren<QRadioButton*>()) texts.emplace_back(b, b->text());
      for (auto* l : shown->findChildren<QLabel*>()) texts.emplace_back(l, l->text());
      for (const auto& [widget, text] : texts) {
        EXPECT_LE(widget->sizeHint().width(), widget->width()) << text.toStdString();
      }
      return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
  }
}

TEST_F(Dialogs, TheTemplatesCarryTheirTexts) {
  struct Case {
    int dialog, control;
    const char* text;
  } cases[] = {
      {101, 102, "Addition (0 - 12)"},
      {101, 110, "Division (to 9 times table)"},
      {101, 111, "Easy"},
      {101, IDOK, "Ok"},
      {104, 101, "Order Zindy's Quorble"},
      {104, 103, "About"},
      {102, 111, "Order Wren's Counting Corner ($14.95)"},
      {102, 116, "Overseas S/H ($5.00 first; $1.00 each additional)"},
  };
  for (const Case& c : cases) {
    TDialog dialog(nullptr, c.dialog);
    Run(dialog, [&](TDialog& d) {
      EXPECT_EQ(d.Text(c.control), c.text);
      return IDCANCEL;
    });
  }
  EXPECT_FALSE(TDialog(nullptr, 101).Exists(107)) << "there is no control 107";
}

TEST_F(Dialogs, ADialogThatCannotBeCreatedReturnsMinusOneAndShowsNothing) {
  struct Record9 {
    char text[9];
  };
  struct Record12 {
    char text[12];
  };
  Record9 fits{};
  Record12 tooBig{};
  struct Case {
    const char* what;
    int resourceId;
    std::function<void(TDialog&)> setUp;
  } cases[] = {
      {"no such template", 999, [](TDialog&) {}},
      {"a control the template lacks", 101,
       [&](TDialog& d) {
         d.Add<TEdit>(150, 9);
         d.SetTransferBuffer(fits);
       }},
      {"a control of another kind", 101,
       [&](TDialog& d) {
         d.Add<TRadioButton>(101);
         d.SetTransferBuffer(fits);
       }},
      {"a record that does not fit the controls", 101,
       [&](TDialog& d) {
         d.Add<TEdit>(101, 9);
         d.SetTransferBuffer(tooBig);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::ClearModalLog();
    TDialog dialog(nullptr, c.resourceId);
    c.setUp(dialog);
    EXPECT_EQ(Run(dialog, [](TDialog&) { return IDOK; }), -1);
    EXPECT_TRUE(platform::test::ModalLog().empty());
  }
}

#pragma pack(push, 1)
struct NameAndLevels {
  char name[9];
  std::int32_t first, second;
};
#pragma pack(pop)

class NameDialog : public TDialog {
 public:
  explicit NameDialog(NameAndLevels& record) : TDialog(nullptr, 101) {
    Add<TEdit>(101, 9);
    Add<TRadioButton>(102);
    Add<TRadioButton>(111);
    SetTransferBuffer(record);
  }
};

TEST_F(Dialogs, TheRecordGoesInAtOpeningAndComesBackOnlyOnOk) {
  for (int answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    NameAndLevels record{"Ann", 1, 0};
    NameDialog dialog(record);
    EXPECT_EQ(Run(dialog,
                  [answer](TDialog& d) {
                    EXPECT_EQ(d.Text(101), "Ann");
                    EXPECT_TRUE(d.Checked(102));
                    EXPECT_FALSE(d.Checked(111));
                    EXPECT_TRUE(d.HasFocus(101));
                    d.TypeText(101, "bo");  // the focused text is selected: typing replaces it
                    d.Click(111);
                    EXPECT_EQ(d.Text(101), "bo");
                    return answer;
                  }),
              answer);
    const NameAndLevels expected = answer == IDOK ? NameAndLevels{"bo", 0, 1}  // one group
                                                  : NameAndLevels{"Ann", 1, 0};
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
  }
}

TEST_F(Dialogs, AnEditTakesOneByteACharacterAndAtMostItsLengthLessOne) {
  struct Case {
    const char* typed;   // UTF-8, as the keyboard gives it
    const char* stored;  // Latin-1
  } cases[] = {
      {"iiiiiiiiiiii", "iiiiiiii"},  // the ninth and later keys are refused
      {"Zo\u00eb", "Zo\xEB"},        // Latin-1 letters are one byte each
      {"\u00c9mile", "\xC9mile"},
      {"\u00ed\u00ed\u00ed\u00ed\u00ed\u00ed\u00ed\u00ed\u00ed",
       "\xED\xED\xED\xED\xED\xED\xED\xED"},
      {"\u20acuro", "uro"},  // beyond Latin-1: refused
      {"\u03a9m\U0001F431i", "mi"},
      {"a\x01"
       "b\x7f"
       "c",
       "abc"},  // control characters are no text
      {"ab\bc", "ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    NameAndLevels record{};
    std::memset(&record, 0x55, sizeof record);
    record.name[0] = 0;
    NameDialog dialog(record);
    Run(dialog, [&](TDialog& d) {
      d.TypeText(101, c.typed);
      return IDOK;
    });
    EXPECT_EQ(std::string(record.name), c.stored);
    // The member is the text, then zeros to its end; nothing beyond it is touched.
    for (std::size_t i = std::strlen(c.stored); i < sizeof record.name; ++i) {
      EXPECT_EQ(record.name[i], 0) << i;
    }
    EXPECT_EQ(int(record.first), 0);
    EXPECT_EQ(int(record.second), 0);
  }
}

TEST_F(Dialogs, AnEditWithoutSidewaysScrollingStopsWhenItIsVisiblyFull) {
  NameAndLevels record{};
  NameDialog dialog(record);
  Run(dialog, [](TDialog& d) {
    d.TypeText(101, "WWWWWWWW");
    return IDOK;
  });
  const std::size_t typed = std::strlen(record.name);
  EXPECT_GT(typed, 2u);
  EXPECT_LT(typed, 8u) << "eight W do not fit in the name box";

  // The order form's boxes scroll: only the text length stops them.
  struct Form {
    char name[30];
  };
  class OneEdit : public TDialog {
   public:
    explicit OneEdit(Form& f) : TDialog(nullptr, 102) {
      Add<TEdit>(101, 30);
      SetTransferBuffer(f);
    }
  };
  Form form{};
  OneEdit orderDialog(form);
  Run(orderDialog, [](TDialog& d) {
    d.TypeText(101, std::string(40, 'W'));
    return IDOK;
  });
  EXPECT_EQ(std::string(form.name), std::string(29, 'W'));

  // A name that came in wider than the box can still be shortened, not lengthened.
  NameAndLevels wide{"WWWWWWWW", 0, 0};
  NameDialog again(wide);
  Run(again, [](TDialog& d) {
    d.Click(101);  // puts the caret into the text, clearing the selection
    d.TypeText(101, "\bW");
    return IDOK;
  });
  EXPECT_STREQ(wide.name, "WWWWWWW");
}

// A copied line brings its line end, a spreadsheet cell its tab, a long text more than fits: the
// box takes what it can instead of refusing the whole paste.
TEST_F(Dialogs, APasteKeepsWhatTheBoxTakes) {
  struct Form {
    char city[40];
  };
  class OneEdit : public TDialog {
   public:
    explicit OneEdit(Form& f) : TDialog(nullptr, 102) {
      Add<TEdit>(101, 40);
      SetTransferBuffer(f);
    }
  };
  const std::string forty(40, 'W'), nearlyFull(35, 'x');
  struct Case {
    const char* already;
    const char* pasted;
    std::string stored;
  } cases[] = {
      {"", "Ann Lee\n", "Ann Lee"},
      {"", "Ann Lee\r\n", "Ann Lee"},
      {"", "Springfield\t", "Springfield"},
      {"", "Spring\tfield\n\n", "Springfield"},  // a tab inside is no text either
      {"", "Zo\u00eb \u20ac5", "Zo\xEB 5"},         // beyond Latin-1: left out
      {"", forty.c_str(), std::string(39, 'W')},       // cut at the box's length
      {"12 Elm", " Street\n", "12 Elm Street"},       // after what is there
      {nearlyFull.c_str(), "Springfield\n", nearlyFull + "Spri"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    Form form{};
    std::strcpy(form.city, c.already);
    OneEdit dialog(form);
    Run(dialog, [&](TDialog& d) {
      d.Paste(101, c.pasted);
      return IDOK;
    });
    EXPECT_EQ(std::string(form.city), c.stored);
  }

  // The name box does not scroll: a pasted name is cut where the box is visibly full, as typing
  // stops there.
  NameAndLevels typed{}, pasted{};
  NameDialog typing(typed), pasting(pasted);
  Run(typing, [](TDialog& d) {
    d.TypeText(101, "WWWWWWWW");
    return IDOK;
  });
  Run(pasting, [](TDialog& d) {
    d.Paste(101, "WWWWWWWW\n");
    return IDOK;
  });
  EXPECT_STREQ(pasted.name, typed.name);
}

TEST_F(Dialogs, ARecordWithoutItsZeroIsReadWithinTheMember) {
  NameAndLevels record{};
  std::memset(record.name, 'x', sizeof record.name);
  record.first = 1;
  NameDialog dialog(record);
  Run(dialog, [](TDialog& d) {
    EXPECT_EQ(d.Text(101), "xxxxxxxx");
    return IDOK;
  });
  EXPECT_EQ(std::string(record.name, 9), std::string("xxxxxxxx\0", 9));
  EXPECT_EQ(int(record.first), 1);
}

#pragma pack(push, 1)
struct OrderButtons {
  std::int32_t titles[5];
  std::int32_t tax, win31, win95, northAmerica, overseas;
};
#pragma pack(pop)

class OrderButtonsDialog : public TDialog {
 public:
  explicit OrderButtonsDialog(OrderButtons& record) : TDialog(nullptr, 102) {
    for (int id = 107; id <= 111; ++id) Add<TCheckBox>(id);
    for (int id = 112; id <= 116; ++id) Add<TRadioButton>(id);
    SetTransferBuffer(record);
  }
};

TEST_F(Dialogs, ButtonsFollowTheGroupsOfTheTemplate) {
  struct Case {
    const char* what;
    OrderButtons before;
    std::vector<int> clicks;
    OrderButtons after;
  } cases[] = {
      {"a click turns its group mates off, not other groups'",
       {{0, 1, 0, 0, 0}, 0, 1, 0, 1, 0},
       {116},
       {{0, 1, 0, 0, 0}, 0, 1, 0, 0, 1}},
      {"the tax button alone in its group cannot be switched off",
       {{0, 1, 0, 0, 0}, 0, 0, 0, 0, 0},
       {112, 112, 112},
       {{0, 1, 0, 0, 0}, 1, 0, 0, 0, 0}},
      {"check boxes toggle, each by itself",
       {{0, 1, 0, 0, 0}, 0, 0, 0, 0, 0},
       {107, 108, 111, 107},
       {{0, 0, 0, 0, 1}, 0, 0, 0, 0, 0}},
      {"the record may open a group with two buttons on; a click settles it",
       {{0, 0, 0, 0, 0}, 0, 1, 1, 1, 1},
       {114},
       {{0, 0, 0, 0, 0}, 0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrderButtons record = c.before;
    OrderButtonsDialog dialog(record);
    Run(dialog, [&](TDialog& d) {
      for (int id : c.clicks) d.Click(id);
      return IDOK;
    });
    EXPECT_EQ(std::memcmp(&record, &c.after, sizeof record), 0);
  }
}

TEST_F(Dialogs, DisabledChoicesCannotBeChosen) {
  NameAndLevels record{};
  class Levels : public TDialog {
   public:
    explicit Levels(NameAndLevels& r) : TDialog(nullptr, 101) {
      Add<TEdit>(101, 9);
      Add<TRadioButton>(103);  // disabled
      Add<TRadioButton>(112);  // disabled
      SetTransferBuffer(r);
    }
  } dialog(record);
  Run(dialog, [](TDialog& d) {
    EXPECT_FALSE(d.IsEnabled(103));
    d.Click(103);
    d.Click(112);
    d.TypeText(103, " ");
    return IDOK;
  });
  EXPECT_EQ(int(record.first), 0);
  EXPECT_EQ(int(record.second), 0);
}

// Without a script the real dialog runs its own loop; here the "user" acts from a timer.
TEST_F(Dialogs, TheRealModalLoopEndsWithOkOnlyFromItsOkButton) {
  struct Case {
    const char* what;
    std::function<void(QWidget&)> act;
    int result;
  } cases[] = {
      {"OK button", [](QWidget& w) { w.findChild<QPushButton*>()->click(); }, IDOK},
      {"Enter presses the default button",
       [](QWidget& w) {
         QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(w.focusWidget(), &enter);
       },
       IDOK},
      {"Escape",
       [](QWidget& w) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(w.focusWidget(), &escape);
       },
       IDCANCEL},
      {"close box", [](QWidget& w) { w.close(); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::test::ClearModalScript();
    NameAndLevels record{"Ann", 0, 1};
    NameDialog dialog(record);
    bool acted = false;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      EXPECT_EQ(modal->windowTitle(), "Enter Player Name");
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, "Z");
      QApplication::sendEvent(modal->focusWidget(), &key);
      c.act(*modal);
      acted = true;
    });
    EXPECT_EQ(dialog.Execute(), c.result);
    EXPECT_TRUE(acted);
    EXPECT_STREQ(record.name, c.result == IDOK ? "Z" : "Ann");
    ASSERT_EQ(platform::test::ModalLog().size(), 1u);
    EXPECT_EQ(platform::test::ModalLog().back().resourceId, 101);
    platform::test::ClearModalLog();
  }
}

#pragma pack(push, 1)
struct HelpChoice {
  std::int32_t order, help, about;
};
#pragma pack(pop)

class HelpChoiceDialog : public TDialog {
 public:
  HelpChoiceDialog(TFrameWindow* owner, HelpChoice& record) : TDialog(owner, 104) {
    for (int id = 101; id <= 103; ++id) Add<TRadioButton>(id);
    SetTransferBuffer(record);
  }
};

// A key pressed on the control that has the focus in the dialog that is up.
void Key(int key) {
  QWidget* modal = QApplication::activeModalWidget();
  ASSERT_NE(modal, nullptr);
  ASSERT_NE(modal->focusWidget(), nullptr);
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(modal->focusWidget(), &press);
}

// Enter must run the choice the arrows moved to: the real modal loop, the keys sent from a timer.
TEST_F(Dialogs, TheArrowKeysChooseWithinTheRadioGroupAndEnterRunsThatChoice) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    HelpChoice chosen;
  } cases[] = {
      {"down", {Qt::Key_Down}, {0, 1, 0}},
      {"right, as down", {Qt::Key_Right, Qt::Key_Right}, {0, 0, 1}},
      {"around the end", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, {1, 0, 0}},
      {"up from the first to the last", {Qt::Key_Up}, {0, 0, 1}},
      {"left, as up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Left}, {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HelpChoice record{1, 0, 0};
    HelpChoiceDialog dialog(nullptr, record);
    QTimer::singleShot(0, [&] {
      for (int key : c.keys) Key(key);
      Key(Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(std::memcmp(&record, &c.chosen, sizeof record), 0)
        << record.order << record.help << record.about;
  }
}

TEST_F(Dialogs, TheArrowKeysStayInTheirGroupAndPassDisabledButtons) {
  // The order form: the system group (113, 114) beside the tax button alone in its group.
  OrderButtons record{{0, 1, 0, 0, 0}, 0, 1, 0, 1, 0};
  OrderButtonsDialog order(record);
  Run(order, [](TDialog& d) {
    auto* modal = QApplication::activeModalWidget();
    for (auto* radio : modal->findChildren<QRadioButton*>()) {
      if (radio->text() == "Windows 3.1") radio->setFocus();
    }
    Key(Qt::Key_Down);
    EXPECT_TRUE(d.Checked(114));
    EXPECT_TRUE(d.HasFocus(114));
    Key(Qt::Key_Down);  // around to 113, not on to the next group
    EXPECT_TRUE(d.Checked(113));
    EXPECT_FALSE(d.Checked(114));
    EXPECT_TRUE(d.Checked(115));  // the other groups keep their choice
    for (auto* radio : modal->findChildren<QRadioButton*>()) {
      if (radio->text().startsWith("PA Residents")) radio->setFocus();
    }
    Key(Qt::Key_Down);  // alone in its group: nowhere to go
    EXPECT_TRUE(d.HasFocus(112));
    EXPECT_FALSE(d.Checked(112));
    return IDOK;
  });
  // The setup dialog: every other level is disabled, so the arrows keep the one there is.
  NameAndLevels levels{"Ann", 1, 1};
  NameDialog setup(levels);
  Run(setup, [](TDialog& d) {
    for (auto* radio : QApplication::activeModalWidget()->findChildren<QRadioButton*>()) {
      if (radio->text() == "Addition (0 - 12)") radio->setFocus();
    }
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    EXPECT_TRUE(d.Checked(102));
    EXPECT_TRUE(d.HasFocus(102));
    return IDOK;
  });
  EXPECT_EQ(int(levels.first), 1);
}

// The toolkit scales every dialog as one with the picture (the program sets its scale before the
// toolkit starts); over a picture of any scale a dialog keeps its own size and lies where its
// template puts it on the game's pixels.
TEST_F(Dialogs, ADialogOverAScaledPictureLiesOnItWhereItsTemplateSays) {
  TDialog::BaseUnits classic;
  TSize classicSize;
  HelpChoice record{1, 0, 0};
  HelpChoiceDialog alone(nullptr, record);
  Run(alone, [&](TDialog& d) {
    classic = d.DialogBaseUnits();
    classicSize = d.ClientSize();
    return IDOK;
  });

  for (const double scale : {2.0, 2.26, 1.4}) {
    SCOPED_TRACE(scale);
    TFrameWindow owner(nullptr, "owner");
    ASSERT_TRUE(owner.Create());
    owner.Impl().widget->resize(platform::WindowSize(scale, true));
    ASSERT_NEAR(owner.PictureScale(), scale, 0.002);
    HelpChoiceDialog scaled(&owner, record);
    Run(scaled, [&](TDialog& d) {
      QWidget* shown = QApplication::activeModalWidget();
      EXPECT_EQ(shown->font(), QApplication::font());
      EXPECT_EQ(d.ClientSize(), classicSize);
      EXPECT_EQ(d.DialogBaseUnits().quarterCharWidth, classic.quarterCharWidth);
      for (auto* radio : shown->findChildren<QRadioButton*>()) {
        EXPECT_LE(radio->sizeHint().width(), radio->width()) << radio->text().toStdString();
      }
      const QPointF onPicture(Units(18, classic.quarterCharWidth, 16) * owner.PictureScale(),
                              Units(18, classic.charHeight, 8) * owner.PictureScale());
      const QPoint picture = owner.Impl().layout.picture.topLeft();
      EXPECT_EQ(shown->pos(), owner.Impl().widget->mapToGlobal(
                                  (QPointF(picture) + onPicture).toPoint()));
      return IDOK;
    });
    owner.Destroy();
  }
}

// A box takes the keys pressed while it is up, and none from before: not the late events of a
// key pressed earlier, nor the repeats of one held down since then, in either of the X server's
// ways of repeating (presses alone, or a release and a press in the same instant).
TEST(EarlyKeys, ABoxTakesOnlyTheKeysPressedWhileItIsUp) {
  constexpr std::uint8_t kEnter = 36, kSpace = 65;
  struct Key {
    bool press;
    std::uint8_t key;
    std::uint32_t time;
    bool dropped;
  };
  const struct Case {
    const char* what;
    std::vector<Key> before;  // before the box's opening is seen
    std::vector<Key> after;
    std::uint32_t opened = 1000;
  } cases[] = {
      {"pressed and let go during the wait", {{true, kEnter, 400, true}, {false, kEnter, 450, true}},
       {{true, kEnter, 1200, false}, {false, kEnter, 1250, false}}},
      {"handed over after the opening, stamped before it", {},
       {{true, kEnter, 990, true}, {false, kEnter, 995, true}, {true, kEnter, 1300, false}}},
      {"held from before, repeating by presses", {{true, kEnter, 400, true}},
       {{true, kEnter, 1060, true}, {true, kEnter, 1100, true}, {false, kEnter, 1130, true},
        {true, kEnter, 1500, false}}},
      {"held from before, repeating by release and press",
       {{true, kEnter, 400, true}},
       {{false, kEnter, 1060, true}, {true, kEnter, 1060, true}, {false, kEnter, 1100, true},
        {true, kEnter, 1100, true}, {false, kEnter, 1130, true}, {true, kEnter, 1500, false}}},
      {"another key pressed while one is held from before", {{true, kEnter, 400, true}},
       {{true, kSpace, 1100, false}, {true, kEnter, 1110, true}, {false, kSpace, 1150, false}}},
      {"let go before the opening, pressed at its instant", {{true, kEnter, 400, true}},
       {{false, kEnter, 900, true}, {true, kEnter, 1000, false}}},
      {"the server's clock wrapped round between", {},
       {{true, kEnter, 0xFFFFFFF0u, true}, {true, kSpace, 5, false}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::EarlyKeys gate;
    for (const Key& k : c.before) EXPECT_EQ(gate.Drop(k.press, k.key, k.time), k.dropped) << k.time;
    gate.Opened(c.opened);
    for (const Key& k : c.after) EXPECT_EQ(gate.Drop(k.press, k.key, k.time), k.dropped) << k.time;
  }
}

}  // namespace
