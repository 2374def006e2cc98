// The printer: a device context on the default printer.
#pragma once

#include <memory>

#include "platform/gdi.h"

class TPrintDC : public TDC {
 public:
  ~TPrintDC() override = default;

 protected:
  QImage* Image() const override { return nullptr; }
};
