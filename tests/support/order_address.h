// The postal address every order-form test fills in, so each test sets only what it is about.
#pragma once

#include <cstring>

#include "dialogs/records.h"

namespace zq_test {

inline void FillAddress(TOrderForm& form) {
  std::strcpy(form.name, "Ann Lee");
  std::strcpy(form.address, "12 Elm Street");
  std::strcpy(form.city, "Springfield");
  std::strcpy(form.state, "PA");
  std::strcpy(form.zipcode, "19001");
}

}  // namespace zq_test
