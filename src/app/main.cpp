// The program's entry and its application object.
#include <memory>

#include "app/quorble_window.h"

namespace {
class TQuorbleApp : public TApplication {
 public:
  TQuorbleApp() : TApplication("Zindy") {}
  void InitMainWindow() override {
    SetMainWindow(std::make_unique<TQuorbleWindow>(nullptr, "Zindy's Quorble V2.0"));
  }
};
}  // namespace

int OwlMain(int, char*[]) {
  TQuorbleApp app;
  return app.Run();
}
