// The transfer records of the three dialogs: packed, in the order of their controls, as the
// dialogs copy them into their controls and back.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// Setup dialog: the player's name (up to 8 characters, one byte each, and a zero) and the levels.
struct TSetupRecord {
  char playerName[9];
  std::int32_t mathLevel[8];
  std::int32_t playingLevel[3];
};

// Help dialog: which of its three actions is chosen.
struct THelpChoice {
  std::int32_t order;
  std::int32_t help;
  std::int32_t about;
};

// Order form: the postal address, the titles wanted, tax, platform and shipping region.
struct TOrderForm {
  char name[30];
  char address[40];
  char city[40];
  char state[20];
  char zipcode[11];
  char country[40];
  std::int32_t titleOrdered[5];
  std::int32_t paResident;
  std::int32_t windows31;
  std::int32_t windows95;
  std::int32_t northAmerica;
  std::int32_t overseas;
};

#pragma pack(pop)

static_assert(sizeof(TSetupRecord) == 9 + 4 * 11);
static_assert(sizeof(THelpChoice) == 12);
static_assert(sizeof(TOrderForm) == 181 + 4 * 10);
