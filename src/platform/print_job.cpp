// The job goes to the scheduler by IPP: Create-Job, then the document, then a look at the job's
// state, all on one connection whose every wait is cut off after kPrintJobWaitSeconds.
#include "platform/print_job.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/print_server.h"

namespace platform {
namespace {

// libcups, and with it TLS, Kerberos and Avahi (some twenty shared objects), is loaded when the
// first job is sent: linked, it would load with the program, before main, on the path to the
// first frame, for an order that most runs never print.
#define ZQ_CUPS_FUNCTIONS(X) \
  X(cupsDoRequest) X(cupsEncryption) X(cupsFinishDocument) X(cupsLastError) X(cupsServer) \
  X(cupsStartDocument) X(cupsUser) X(cupsWriteRequestData) X(httpAssembleURIf) X(httpClose) \
  X(httpConnect2) X(httpSetTimeout) X(ippAddString) X(ippDelete) X(ippFindAttribute) \
  X(ippGetInteger) X(ippGetStatusCode) X(ippNewRequest) X(ippPort)

#define ZQ_DECLARE(name) decltype(&::name) name = nullptr;
struct Cups {
  ZQ_CUPS_FUNCTIONS(ZQ_DECLARE)
};
#undef ZQ_DECLARE

// Null when the library or one of its functions is missing. Loaded once, kept for the life of
// the process.
const Cups* CupsLibrary() {
  static const std::optional<Cups> loaded = []() -> std::optional<Cups> {
    void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return std::nullopt;
    Cups api;
    bool ok = true;
#define ZQ_BIND(name) \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); ok = ok && api.name;
    ZQ_CUPS_FUNCTIONS(ZQ_BIND)
#undef ZQ_BIND
    if (ok) return api;
    dlclose(library);
    return std::nullopt;
  }();
  return loaded ? &*loaded : nullptr;
}

int GiveUp(http_t*, void*) { return 0; }

// Only made once the library is there.
struct HttpClose {
  void operator()(http_t* http) const { CupsLibrary()->httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { CupsLibrary()->ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

TPrintDC::Failure FromStatus(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_OK:
    case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
    case IPP_STATUS_OK_CONFLICTING:
      return TPrintDC::Failure::None;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
      return TPrintDC::Failure::Refused;
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
      return TPrintDC::Failure::PrinterGone;
    default:
      return TPrintDC::Failure::NotSent;
  }
}

// A request that got no answer at all was not sent, whatever status CUPS reports for it.
TPrintDC::Failure Unanswered(const Cups& cups) {
  const TPrintDC::Failure f = FromStatus(cups.cupsLastError());
  return f == TPrintDC::Failure::None ? TPrintDC::Failure::NotSent : f;
}

TPrintDC::Failure Send(const std::string& queue, const std::string& title, const QByteArray& pdf) {
  const Cups* library = CupsLibrary();
  if (!library) return TPrintDC::Failure::NotSent;
  const Cups& cups = *library;
  const Http http(cups.httpConnect2(cups.cupsServer(), cups.ippPort(), nullptr, AF_UNSPEC,
                                    cups.cupsEncryption(), 1, int(kPrintJobWaitSeconds * 1000),
                                    nullptr));
  if (!http) return TPrintDC::Failure::NotSent;
  cups.httpSetTimeout(http.get(), kPrintJobWaitSeconds, GiveUp, nullptr);

  char printerUri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, printerUri, sizeof printerUri, "ipp", nullptr,
                        "localhost", 0, "/printers/%s", queue.c_str());
  ipp_t* create = cups.ippNewRequest(IPP_OP_CREATE_JOB);
  cups.ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri);
  cups.ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  cups.ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  const std::string resource = "/printers/" + queue;
  const Ipp created(cups.cupsDoRequest(http.get(), create, resource.c_str()));  // takes `create`
  if (!created) return Unanswered(cups);
  if (const TPrintDC::Failure f = FromStatus(cups.ippGetStatusCode(created.get()));
      f != TPrintDC::Failure::None) {
    return f;
  }
  ipp_attribute_t* id = cups.ippFindAttribute(created.get(), "job-id", IPP_TAG_INTEGER);
  if (!id) return TPrintDC::Failure::NotSent;
  const int job = cups.ippGetInteger(id, 0);

  if (cups.cupsStartDocument(http.get(), queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF,
                             1) != HTTP_STATUS_CONTINUE) {
    return TPrintDC::Failure::NotSent;
  }
  constexpr qsizetype kChunk = 16384;
  for (qsizetype at = 0; at < pdf.size(); at += kChunk) {
    if (cups.cupsWriteRequestData(http.get(), pdf.constData() + at,
                                  std::size_t(std::min(kChunk, pdf.size() - at))) !=
        HTTP_STATUS_CONTINUE) {
      cups.cupsFinishDocument(http.get(), queue.c_str());
      return TPrintDC::Failure::NotSent;
    }
  }
  if (const TPrintDC::Failure f =
          FromStatus(cups.cupsFinishDocument(http.get(), queue.c_str()));
      f != TPrintDC::Failure::None) {
    return f;
  }

  // A printer may take the job and then throw it away: its state says so.
  char jobUri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, jobUri, sizeof jobUri, "ipp", nullptr, "localhost",
                        0, "/jobs/%d", job);
  ipp_t* ask = cups.ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, jobUri);
  cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "job-state");
  const Ipp state(cups.cupsDoRequest(http.get(), ask, "/"));
  ipp_attribute_t* s =
      state ? cups.ippFindAttribute(state.get(), "job-state", IPP_TAG_ENUM) : nullptr;
  const int jobState = s ? cups.ippGetInteger(s, 0) : 0;
  if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED) {
    return TPrintDC::Failure::Refused;
  }
  return TPrintDC::Failure::None;
}

}  // namespace

TPrintDC::Failure SendPrintJob(const std::string& queue, const std::string& title,
                               const QByteArray& pdf) {
  auto outcome = std::make_shared<TPrintDC::Failure>(TPrintDC::Failure::NotSent);
  // Every wait of the job is cut off by itself; the whole gets room for a few of them.
  const bool finished = AskPrintServer(
      [outcome, queue, title, pdf] { *outcome = Send(queue, title, pdf); },
      int(kPrintJobWaitSeconds * 1000) * 4);
  return finished ? *outcome : TPrintDC::Failure::NotSent;
}

}  // namespace platform
