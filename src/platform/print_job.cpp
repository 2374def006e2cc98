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

// A request about the object at `uri` (named by `uriName`: "job-uri", "printer-uri"), by this
// user.
ipp_t* Request(const Cups& cups, ipp_op_t operation, const char* uriName, const char* uri) {
  ipp_t* request = cups.ippNewRequest(operation);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                    cups.cupsUser());
  return request;
}

// The enum attribute `state` ("job-state", "printer-state") of the object at `uri`; 0 when the
// server did not say.
int AskState(const Cups& cups, http_t* http, ipp_op_t operation, const char* uriName,
             const char* uri, const char* state, const char* resource) {
  ipp_t* ask = Request(cups, operation, uriName, uri);
  cups.ippAddString(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                    state);
  const Ipp answer(cups.cupsDoRequest(http, ask, resource));  // takes `ask`
  ipp_attribute_t* found =
      answer ? cups.ippFindAttribute(answer.get(), state, IPP_TAG_ENUM) : nullptr;
  return found ? cups.ippGetInteger(found, 0) : 0;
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
  ipp_t* create = Request(cups, IPP_OP_CREATE_JOB, "printer-uri", printerUri);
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
  const int jobState = AskState(cups, http.get(), IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", jobUri,
                                "job-state", "/");
  if (jobState == IPP_JSTATE_CANCELED || jobState == IPP_JSTATE_ABORTED) {
    return TPrintDC::Failure::Refused;
  }
  // A paused printer keeps the job waiting for as long as nobody resumes it, days maybe, and
  // would then print it by surprise, after an order made again meanwhile: it is taken back, and
  // the family told.
  const bool waiting = jobState == IPP_JSTATE_PENDING || jobState == IPP_JSTATE_HELD ||
                       jobState == IPP_JSTATE_STOPPED;
  if (waiting && AskState(cups, http.get(), IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri",
                          printerUri, "printer-state", resource.c_str()) == IPP_PSTATE_STOPPED) {
    const Ipp cancelled(cups.cupsDoRequest(
        http.get(), Request(cups, IPP_OP_CANCEL_JOB, "job-uri", jobUri), "/jobs/"));
    return TPrintDC::Failure::Paused;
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
