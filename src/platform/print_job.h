// A finished document handed to the print server: on a thread of its own with a time limit, so
// that a print server that stops answering cannot hold the window. Private to the platform layer.
#pragma once

#include <QByteArray>
#include <string>

#include "platform/printer.h"

namespace platform {

// How long any one wait for the print server may last before the job counts as not sent.
constexpr double kPrintJobWaitSeconds = 5.0;

// Sends `pdf` to the print queue `queue` as the job `title` and reports how it went; the window
// goes on being painted and answering the window system meanwhile.
TPrintDC::Failure SendPrintJob(const std::string& queue, const std::string& title,
                               const QByteArray& pdf);

}  // namespace platform
