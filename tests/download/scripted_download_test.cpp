// Downloads from a loopback server that misbehaves on purpose, and the state
// operations at the moments that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <set>
#include <thread>

#include "download/download_task.h"
#include "tests/download/download_fixtures.h"
#include "tests/support/folder_names.h"
#include "tests/support/http_client_traits.h"
#include "tests/support/scripted_http_server.h"
#include "tests/support/status_printer.h"

namespace signmaker {
namespace {

using namespace testing;

// The byte range a request asks for, as "a-b"; empty when it asks for none.
std::string RangeOf(const RecordedRequest& request) {
  const std::string value = request.Header("Range").value_or("");
  return value.starts_with("bytes=") ? value.substr(6) : std::string();
}

// The Content-Range line of bytes `first` to `last` of `total`.
std::string ContentRangeLine(std::size_t first, std::size_t last, std::size_t total) {
  return "Content-Range: bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
         std::to_string(total) + "\r\n";
}

// A 206 reply with the resource's bytes from `range` ("a-b", b clamped to the end);
// the whole resource with 200 when the request names no range.
std::string RangeReply(const std::string& resource, const std::string& range) {
  if (range.empty()) return HttpResponse(200, "", resource);
  const std::size_t dash = range.find('-');
  const std::size_t first = std::stoul(range.substr(0, dash));
  const std::size_t last = std::min<std::size_t>(std::stoul(range.substr(dash + 1)), resource.size() - 1);
  return HttpResponse(206, ContentRangeLine(first, last, resource.size()),
                      std::string_view(resource).substr(first, last - first + 1));
}

// Holds replies until the test lets them go (or a generous limit has passed).
class Gate {
 public:
  void Open() {
    {
      std::lock_guard guard(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, WaitLimit, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Opens the gates when the test ends, before the server waits for its connections.
struct OpenOnExit {
  std::vector<std::shared_ptr<Gate>> gates;
  ~OpenOnExit() {
    for (const auto& gate : gates) gate->Open();
  }
};

std::vector<Report> Finals(const std::vector<Report>& reports) {
  std::vector<Report> finals;
  for (const Report& report : reports) {
    if (report.event != EventProgress) finals.push_back(report);
  }
  return finals;
}

// Nothing of a download that did not finish is left in `folder`: neither a file under the
// package's name nor its partial file.
void ExpectNoPackage(const TempFolder& folder, std::string_view name) {
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / name));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / (std::string(name) + ".part")));
}

// Progress reports only, for task `task`, with growing done values no larger than `total`.
void ExpectOrderedProgress(const std::vector<Report>& reports, std::int32_t task, std::int32_t total) {
  std::int32_t previous = 0;
  for (const Report& report : reports) {
    if (report.event != EventProgress) continue;
    EXPECT_EQ(report.task, task);
    EXPECT_GT(report.done, previous);
    EXPECT_LE(report.done, total);
    previous = report.done;
  }
}

TEST(ScriptedDownload, SendsTheHeaderBlockAndOneRequestPerRange) {
  const std::string resource = ResourceText(5000000);
  ScriptedHttpServer server;
  server.SetHandler([&](const RecordedRequest& request) {
    return ScriptedReply{RangeReply(resource, RangeOf(request))};
  });
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  // A folder as the target: the file is named after the URL.
  ASSERT_GT(downloader.object.Download(server.Url("/files/pkg.zip"), platform::Path(out.Path().native()), 10, recorder->Callback(), 1),
            0);
  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(recorder->Reports(), 1, 5000000);
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(5000000));
  // The whole package is marked as from the internet, with its URL.
  const platform::Path package((out.Path() / "pkg.zip").native());
  EXPECT_EQ(downloader.runtime.marks,
            (std::vector<std::pair<Text, Text>>{{package.ToGbk(), server.Url("/files/pkg.zip")}}));

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 7u);  // name probe, size probe, five ranges
  EXPECT_EQ(RangeOf(requests[0]), "");
  EXPECT_EQ(requests[0].Header("Accept"), std::nullopt);
  EXPECT_NE(requests[1].head.find(WrittenLines(DownloadHeaders)), std::string::npos) << requests[1].head;
  EXPECT_EQ(requests[1].Header("Pragma"), "no-cache");
  std::set<std::string> ranges;
  for (std::size_t i = 2; i < requests.size(); ++i) {
    const std::string range = RangeOf(requests[i]);
    ranges.insert(range);
    EXPECT_EQ(requests[i].RequestLine(), "GET /files/pkg.zip HTTP/1.1");
    EXPECT_NE(requests[i].head.find(WrittenLines(std::string(DownloadHeaders) + "\r\nRange:bytes=" + range)),
              std::string::npos)
        << requests[i].head;
  }
  EXPECT_EQ(ranges, (std::set<std::string>{"0-1048575", "1048576-2097151", "2097152-3145727", "3145728-4194303",
                                           "4194304-5000000"}));
}

// The package goes into the desktop the system names, whatever letters the folder's name
// holds: the name found for the file is joined to the folder as it is.
TEST(ScriptedDownload, ThePackageGoesIntoAFolderOfAnyName) {
  const std::string resource = ResourceText(1200000);
  for (const std::u8string& name : FolderNames()) {
    SCOPED_TRACE(reinterpret_cast<const char*>(name.c_str()));
    ScriptedHttpServer server;
    server.SetHandler([&](const RecordedRequest& request) { return ScriptedReply{RangeReply(resource, RangeOf(request))}; });
    TempFolder out;
    const std::filesystem::path folder = FolderPath(out.Path(), name);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    Downloader downloader;
    const auto recorder = ProgressRecorder::Make();
    ASSERT_GT(downloader.object.Download(server.Url("/vink.zip"), platform::Path(folder.native()), 10,
                                         recorder->Callback(), 1),
              0);
    ASSERT_TRUE(recorder->WaitForFinal());
    ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
    ExpectCompleteSequence(recorder->Reports(), 1, 1200000);
    EXPECT_TRUE(ReadWholeFile(folder / "vink.zip") == ResourceBytes(1200000));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  }
}

// The tree's HTTP client, counting the range requests opened and the ones closed again
// (their stream destroyed: the worker is done with them).
class RangeWatch final : public fakes::ForwardingHttpClient {
 public:
  platform::Status Open(const Text& url, const Text& headers, const Text& agent, bool followRedirects,
                        std::unique_ptr<platform::HttpStream>* stream,
                        const std::shared_ptr<platform::HttpCancellation>& cancellation = nullptr) override {
    const platform::Status status =
        ForwardingHttpClient::Open(url, headers, agent, followRedirects, stream, cancellation);
    if (headers.find("Range:") == Text::npos) return status;
    std::lock_guard guard(mutex_);
    ++opened_;
    if (*stream) *stream = std::make_unique<Watched>(std::move(*stream), *this);
    changed_.notify_all();
    return status;
  }
  // Waits until `count` range requests have been opened.
  bool WaitForOpened(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, WaitLimit, [&] { return opened_ >= count; });
  }
  std::size_t Closed() {
    std::lock_guard guard(mutex_);
    return closed_;
  }

 private:
  class Watched final : public platform::HttpStream {
   public:
    Watched(std::unique_ptr<platform::HttpStream> inner, RangeWatch& watch) : inner_(std::move(inner)), watch_(watch) {}
    ~Watched() override {
      inner_.reset();
      std::lock_guard guard(watch_.mutex_);
      ++watch_.closed_;
    }
    platform::Status Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* count) override {
      return inner_->Read(buffer, capacity, count);
    }
    int ReplyStatus() const override { return inner_->ReplyStatus(); }
    std::optional<Text> ContentLength() const override { return inner_->ContentLength(); }
    std::optional<Text> ContentRange() const override { return inner_->ContentRange(); }
    std::optional<Text> ContentLocation() const override { return inner_->ContentLocation(); }

   private:
    std::unique_ptr<platform::HttpStream> inner_;
    RangeWatch& watch_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t opened_ = 0;
  std::size_t closed_ = 0;
};

// A launch costs the coordinator at least two polls: the one of the handshake, after the
// worker has taken its range, and one more before the next launch. Each worker here
// has taken its range (it opens its request after that) before its start returns, so
// the handshake takes exactly one poll, and the polls between two starts are counted.
TEST(ScriptedDownload, TheCoordinatorPollsTwiceBetweenLaunches) {
  constexpr std::int32_t total = 4 * RangeSize;
  const std::string resource = ResourceText(total);
  ScriptedHttpServer server;
  server.SetHandler([&](const RecordedRequest& request) { return ScriptedReply{RangeReply(resource, RangeOf(request))}; });
  TempFolder out;
  RangeWatch http;
  TrackingKernel kernel;
  fakes::FakeRuntime runtime(true);
  const std::thread::id caller = std::this_thread::get_id();
  std::size_t workers = 0;  // started by the coordinator, on its thread alone
  kernel.SetAfterStart([&] {
    if (std::this_thread::get_id() == caller) return;
    EXPECT_TRUE(http.WaitForOpened(++workers));
  });
  DownloadTaskList tasks;
  MultiDownloader object(tasks, http, kernel, runtime);
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(recorder->Reports(), 1, total);

  // The coordinator's thread is the one that both started threads and polled.
  std::string coordinator;
  for (const std::string& asked : kernel.Asked()) {
    if (asked.find('T') != std::string::npos && asked.find('P') != std::string::npos) coordinator = asked;
  }
  ASSERT_EQ(std::count(coordinator.begin(), coordinator.end(), 'T'), 4) << coordinator;
  for (std::size_t start = coordinator.find('T'), next; (next = coordinator.find('T', start + 1)) != std::string::npos;
       start = next) {
    EXPECT_GE(next - start - 1, 2u) << "polls between two launches in " << coordinator;
  }
}

TEST(ScriptedDownload, ARangeThatGoesWrongFailsTheTask) {
  constexpr std::int32_t total = 3000000;
  const std::string resource = ResourceText(total);
  const std::string second = "1048576-2097151";
  using platform::StatusCode;
  const struct {
    const char* name;
    std::function<std::string(const std::string& range)> reply;
    StatusCode code;  // why the second range failed
  } cases[] = {
      {"no reply", [&](const std::string& range) { return range == second ? "" : RangeReply(resource, range); },
       StatusCode::BadReply},
      {"closed early",
       [&](const std::string& range) {
         const std::string whole = RangeReply(resource, range);
         return range == second ? whole.substr(0, whole.size() / 2) : whole;
       },
       StatusCode::CutShort},
      {"short reply",
       [&](const std::string& range) {
         return range == second ? HttpResponse(206, ContentRangeLine(1048576, 2097151, total),
                                               resource.substr(1048576, 500000))
                                : RangeReply(resource, range);
       },
       StatusCode::CutShort},
      {"range ignored", [&](const std::string&) { return RangeReply(resource, ""); }, StatusCode::HttpStatus},
      // Replies of the right length that are not the range asked for.
      {"another range",
       [&](const std::string& range) { return RangeReply(resource, range == second ? "0-1048575" : range); },
       StatusCode::BadReply},
      {"error page of the range's length",
       [&](const std::string& range) {
         return range == second ? HttpResponse(500, "", std::string(1048576, 'E')) : RangeReply(resource, range);
       },
       StatusCode::HttpStatus},
      {"206 without Content-Range",
       [&](const std::string& range) {
         return range == second ? HttpResponse(206, "", resource.substr(1048576, 1048576))
                                : RangeReply(resource, range);
       },
       StatusCode::BadReply},
      {"another file's total",
       [&](const std::string& range) {
         return range == second ? HttpResponse(206, ContentRangeLine(1048576, 2097151, total + 1),
                                               resource.substr(1048576, 1048576))
                                : RangeReply(resource, range);
       },
       StatusCode::BadReply},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.SetHandler([&](const RecordedRequest& request) { return ScriptedReply{c.reply(RangeOf(request))}; });
    TempFolder out;
    Downloader downloader;
    const auto recorder = ProgressRecorder::Make();

    ASSERT_GT(downloader.object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
    ASSERT_TRUE(recorder->WaitForFinal());
    ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
    const auto reports = recorder->Reports();
    EXPECT_EQ(Finals(reports), (std::vector<Report>{{1, EventFailed, 0, 0}}));
    EXPECT_EQ(reports.back().event, EventFailed);
    ExpectOrderedProgress(reports, 1, total);
    ExpectNoPackage(out, "pkg.zip");
    EXPECT_TRUE(downloader.runtime.marks.empty());
    // The failing range is logged with its reason. A server that ignores the ranges
    // fails the first range already, and any other launched before that was seen.
    const std::vector<std::string> failures = downloader.runtime.Failures();
    const std::vector<StatusCode> codes = downloader.runtime.FailureCodes();
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(codes, std::vector<StatusCode>(codes.size(), c.code));
    // The task keeps its reason for the caller.
    EXPECT_EQ(downloader.object.Failure(1).Code(), c.code);
    const std::string failing =
        std::string(c.name) == "range ignored" ? "range 1 (bytes 0-1048575)" : "range 2 (bytes 1048576-2097151)";
    EXPECT_TRUE(std::any_of(failures.begin(), failures.end(),
                            [&](const std::string& line) { return line.find(failing) != std::string::npos; }))
        << failures[0];
  }
}

TEST(ScriptedDownload, AReplyLongerThanItsRangeDoesNotOverwriteTheNextRange) {
  constexpr std::int32_t total = 1048576 + 100000;
  const std::string resource = ResourceText(total);
  ScriptedHttpServer server;
  server.SetHandler([&](const RecordedRequest& request) {
    const std::string range = RangeOf(request);
    if (range == "0-1048575") {  // the range, then bytes that belong to nobody
      return ScriptedReply{HttpResponse(206, ContentRangeLine(0, 1048575, total),
                                        resource.substr(0, 1048576) + std::string(100000, '\xEE'))};
    }
    return ScriptedReply{RangeReply(resource, range)};
  });
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  // One thread: the second range's worker could only start after the first has ended.
  ASSERT_GT(downloader.object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 1, recorder->Callback(), 1), 0);
  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  EXPECT_EQ(Finals(recorder->Reports()), (std::vector<Report>{{1, EventFailed, 0, 0}}));
  ExpectOrderedProgress(recorder->Reports(), 1, total);
  // No view ever reached into the next range.
  EXPECT_EQ(downloader.kernel.FurthestViewEnd(), 1048576);
  EXPECT_EQ(recorder->Reports()[recorder->Reports().size() - 2].done, 1048576);
  ExpectNoPackage(out, "pkg.zip");
  EXPECT_EQ(downloader.runtime.FailureCodes(), std::vector<platform::StatusCode>{platform::StatusCode::BadReply});
  EXPECT_EQ(server.Requests().size(), 2u);  // the failure ended the launching
}

TEST(ScriptedDownload, AServerIgnoringTheRangeStillFillsASingleRange) {
  const std::string resource = ResourceText(500000);
  ScriptedHttpServer server;
  server.SetHandler([&](const RecordedRequest&) { return ScriptedReply{RangeReply(resource, "")}; });
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(downloader.object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(recorder->Reports(), 1, 500000);
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(500000));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(RangeOf(requests[1]), "0-500000");
}

// Without a length there is nothing to fetch in ranges: nothing starts, and a package
// already there stays as it is.
TEST(ScriptedDownload, NoLengthStartsNothingAndTouchesNoFile) {
  ScriptedHttpServer server;
  server.Enqueue("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsome body");
  TempFolder out;
  WriteWholeFile(out.Path() / "pkg.zip", ResourceBytes(1000));
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  EXPECT_EQ(downloader.object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
  EXPECT_EQ(downloader.tasks.At(1), 0);
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(1000));
  EXPECT_FALSE(std::filesystem::exists(out.Path() / "pkg.zip.part"));
  EXPECT_EQ(downloader.runtime.FailureCodes(), std::vector<platform::StatusCode>{platform::StatusCode::BadReply});
  EXPECT_EQ(downloader.kernel.Open(), 0);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(recorder->Reports().empty());
}

TEST(ScriptedDownload, RefusedStartsCreateNoFile) {
  using platform::StatusCode;
  const struct {
    const char* name;
    std::string probeReply;
    Text target;
    std::int32_t threads;
    StatusCode code;
    std::optional<std::uint64_t> room = std::nullopt;  // the disk's, when not the system's
  } cases[] = {
      {"2 GiB", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n", "pkg.zip", 10, StatusCode::TooLarge},
      {"one byte past the size limit",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(DownloadSizeLimit + 1) + "\r\n\r\n", "pkg.zip", 10,
       StatusCode::TooLarge},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "pkg.zip", 10, StatusCode::BadReply},
      {"a length of 20 digits", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551617\r\n\r\n", "pkg.zip", 10,
       StatusCode::BadReply},
      {"no reply", "", "pkg.zip", 10, StatusCode::BadReply},
      {"error page", HttpResponse(404, "", "<html>no such file</html>"), "pkg.zip", 10, StatusCode::HttpStatus},
      {"no threads", HttpResponse(200, "", "abc"), "pkg.zip", 0, StatusCode::InvalidArgument},
      {"folder missing", HttpResponse(200, "", "abc"), "missing/pkg.zip", 10, StatusCode::SystemError},
      {"a disk without room for it", HttpResponse(200, "", "abc"), "pkg.zip", 10, StatusCode::NoSpace, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.Enqueue(c.probeReply);
    TempFolder out;
    Downloader downloader;
    if (c.room) downloader.kernel.SetFreeSpace(*c.room);
    const auto recorder = ProgressRecorder::Make();
    EXPECT_EQ(downloader.object.Download(server.Url("/pkg.zip"), out.File(c.target), c.threads, recorder->Callback(), 1),
              -1);
    EXPECT_EQ(downloader.tasks.Count(), 1);
    EXPECT_EQ(downloader.tasks.At(1), -1);
    EXPECT_TRUE(std::filesystem::is_empty(out.Path()));
    EXPECT_EQ(downloader.kernel.Open(), 0);
    EXPECT_TRUE(recorder->Reports().empty());
    EXPECT_EQ(downloader.runtime.FailureCodes(), std::vector<StatusCode>{c.code});
    EXPECT_EQ(downloader.object.Failure(1).Code(), c.code);
  }
}

// The range requests among `requests` that ask for part of the file at `path`.
std::size_t RangeRequestsFor(const std::vector<RecordedRequest>& requests, std::string_view path) {
  const std::string line = "GET " + std::string(path) + " HTTP/1.1";
  return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](const RecordedRequest& request) {
    return request.RequestLine() == line && !RangeOf(request).empty();
  }));
}

// The file served at once beside the gated one: three ranges.
constexpr std::int32_t BesideSize = 3 * RangeSize;

// A server whose range replies for /pkg.zip wait at a gate of their own, one per range
// (every task asking for that range waits at the same gate), and which counts how many
// of them it holds at most at once. /beside.bin is served at once.
struct GatedServer {
  struct Held {
    std::mutex mutex;
    std::size_t now = 0, most = 0;
  };

  explicit GatedServer(std::int32_t total, std::size_t ranges) : resource(ResourceText(total)) {
    for (std::size_t i = 0; i < ranges; ++i) release.gates.push_back(std::make_shared<Gate>());
    server.SetHandler([resource = resource, beside = ResourceText(BesideSize), gates = release.gates,
                       held = held](const RecordedRequest& request) {
      const std::string range = RangeOf(request);
      if (request.RequestLine().starts_with("GET /beside.bin ")) return ScriptedReply{RangeReply(beside, range)};
      if (range.empty()) return ScriptedReply{RangeReply(resource, range)};
      {
        std::lock_guard guard(held->mutex);
        held->most = std::max(held->most, ++held->now);
      }
      gates[std::stoul(range) / RangeSize]->Wait();
      {
        std::lock_guard guard(held->mutex);
        --held->now;
      }
      return ScriptedReply{RangeReply(resource, range)};
    });
  }
  Gate& Of(std::size_t range) { return *release.gates[range - 1]; }
  // The range requests for /pkg.zip so far.
  std::size_t RangeRequests() const { return RangeRequestsFor(server.Requests(), "/pkg.zip"); }
  // The most range requests for /pkg.zip held at once so far.
  std::size_t MostHeldAtOnce() const {
    std::lock_guard guard(held->mutex);
    return held->most;
  }

  std::string resource;
  std::shared_ptr<Held> held = std::make_shared<Held>();
  ScriptedHttpServer server;
  OpenOnExit release;
};

// Downloads /beside.bin from `gated` into `out` through `object`, as task `task` of
// its list, over one connection, and expects it whole. This is the measure of the
// checks that something does not happen: a while counted in the downloader's own
// steps (a size probe, then three ranges, each launched by the coordinator's polling
// once the previous worker has ended), not in seconds. A task of the same downloader
// that were not held back would take a step of its own meanwhile, on a slow machine as
// on a fast one.
void DownloadBeside(MultiDownloader& object, const GatedServer& gated, const TempFolder& out, std::int32_t task) {
  const auto recorder = ProgressRecorder::Make();
  ASSERT_GT(object.Download(gated.server.Url("/beside.bin"), out.File("beside.bin"), 1, recorder->Callback(), 1), 0);
  ASSERT_TRUE(recorder->WaitForFinal());
  ExpectCompleteSequence(recorder->Reports(), task, BesideSize);
}

TEST(ScriptedDownload, APausedWorkerWaitsWithItsRequestOpen) {
  GatedServer gated(500000, 1);
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(downloader.object.Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1),
            0);
  ASSERT_TRUE(gated.server.WaitForRequests(2, WaitLimit));  // the worker waits for its reply
  downloader.object.Pause(1);
  gated.Of(1).Open();
  // The block in hand is written and reported, then nothing while another download of
  // the same object runs from start to end.
  ASSERT_TRUE(recorder->WaitForReports(1));
  DownloadBeside(downloader.object, gated, out, 2);
  EXPECT_EQ(recorder->Reports().size(), 1u);
  downloader.object.Resume(1);

  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(recorder->Reports(), 1, 500000);
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(500000));
  // The range was asked for once: the worker went on with the request it held.
  EXPECT_EQ(gated.RangeRequests(), 1u);
}

// A pause is no stall: the workers go on where they stopped, however long the task was
// paused. The range's first 1,000 bytes come at once, and the task is paused on their
// report; the worker waits once it has reported its next block, which comes then. After
// the pause the reply goes on with a small piece, and the rest comes once it has been
// reported, so that the first reads after the pause bring few bytes.
TEST(ScriptedDownload, APauseLongerThanTheStallWindowIsNoStall) {
  platform::HttpTimeLimits limits;
  limits.stall = std::chrono::seconds(1);
  platform::HttpClient::Default().SetTimeLimits(limits);
  struct Restore {
    ~Restore() { platform::HttpClient::Default().SetTimeLimits({}); }
  } restore;
  constexpr std::int32_t total = 500000;
  const std::string resource = ResourceText(total);
  const struct {
    const char* name;
    std::chrono::milliseconds pause;
  } cases[] = {
      {"a pause within the stall window", std::chrono::milliseconds(0)},
      {"a pause three times the stall window", 3 * limits.stall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto afterFirstReport = std::make_shared<Gate>(), afterResume = std::make_shared<Gate>(),
         afterSmallPieces = std::make_shared<Gate>();
    ScriptedHttpServer server;
    const OpenOnExit release{{afterFirstReport, afterResume, afterSmallPieces}};
    server.SetHandler([&](const RecordedRequest& request) {
      if (RangeOf(request).empty()) return ScriptedReply{HttpResponse(200, "", resource)};
      const std::string head = "HTTP/1.1 206 Partial Content\r\n" + ContentRangeLine(0, total - 1, total) +
                               "Content-Length: " + std::to_string(total) + "\r\n\r\n";
      ScriptedReply reply{head + resource.substr(0, 1000)};
      reply.pieces = {{[afterFirstReport] { afterFirstReport->Wait(); }, resource.substr(1000, 100)},
                      {[afterResume] { afterResume->Wait(); }, resource.substr(1100, 100)},
                      {[afterSmallPieces] { afterSmallPieces->Wait(); }, resource.substr(1200)}};
      return reply;
    });
    TempFolder out;
    Downloader downloader;
    const auto recorder = ProgressRecorder::Make();
    Gate paused;
    bool first = true;  // the reports come one at a time
    recorder->SetHook([&](const Report& report) {
      if (first) {
        first = false;
        downloader.object.Pause(1);
        afterFirstReport->Open();
        return;
      }
      paused.Open();  // the worker read the state, paused, before this report
      if (report.done >= 1200) afterSmallPieces->Open();
    });

    ASSERT_GT(downloader.object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
    paused.Wait();
    std::this_thread::sleep_for(c.pause);
    downloader.object.Resume(1);
    afterResume->Open();

    ASSERT_TRUE(recorder->WaitForFinal());
    ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
    ExpectCompleteSequence(recorder->Reports(), 1, total);
    EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(total));
    EXPECT_EQ(downloader.runtime.Failures(), std::vector<std::string>{});
  }
}

// Two tasks of two ranges over one connection each: paused while their first ranges
// wait for the server, each writes the block in hand and then neither reads on nor asks
// for its second range until they are resumed.
TEST(ScriptedDownload, PauseAllThenResumeAllGivesTheSameFile) {
  constexpr std::int32_t total = 2 * RangeSize;
  GatedServer gated(total, 2);
  TempFolder out;
  Downloader downloader;
  const std::shared_ptr<ProgressRecorder> recorders[] = {ProgressRecorder::Make(), ProgressRecorder::Make()};
  const char* const names[] = {"first.zip", "second.zip"};
  for (std::size_t i = 0; i < 2; ++i) {
    ASSERT_GT(downloader.object.Download(gated.server.Url("/pkg.zip"), out.File(names[i]), 1, recorders[i]->Callback(), 1),
              0);
  }
  ASSERT_TRUE(gated.server.WaitForRequests(4, WaitLimit));  // two probes, two first ranges
  downloader.object.PauseAll();
  gated.Of(1).Open();
  for (const auto& recorder : recorders) ASSERT_TRUE(recorder->WaitForReports(1));

  DownloadBeside(downloader.object, gated, out, 3);
  for (const auto& recorder : recorders) EXPECT_EQ(recorder->Reports().size(), 1u);
  EXPECT_EQ(gated.RangeRequests(), 2u) << "a paused task asked for its second range";

  downloader.object.ResumeAll();
  gated.Of(2).Open();
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(recorders[i]->WaitForFinal());
    ExpectCompleteSequence(recorders[i]->Reports(), static_cast<std::int32_t>(i) + 1, total);
  }
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  for (const char* name : names) EXPECT_TRUE(ReadWholeFile(out.Path() / name) == ResourceBytes(total)) << name;
  EXPECT_EQ(gated.RangeRequests(), 4u);
}

TEST(ScriptedDownload, StopEndsEachWorkerAfterTheBlockInHand) {
  constexpr std::int32_t total = 2 * RangeSize;
  GatedServer gated(total, 2);
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(downloader.object.Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1),
            0);
  ASSERT_TRUE(gated.server.WaitForRequests(3, WaitLimit));  // both workers wait for their replies
  downloader.object.StopAll();
  gated.Of(1).Open();
  gated.Of(2).Open();
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());

  const auto reports = recorder->Reports();
  ASSERT_EQ(reports.size(), 2u);  // one block each, no final report
  ExpectOrderedProgress(reports, 1, total);
  EXPECT_LT(reports.back().done, total);
  ExpectNoPackage(out, "pkg.zip");
}

// Every byte written, the package gets its name whatever state the task ends in:
// stopped after its last block (then without a final report), paused once its worker
// has ended with the range whole (the coordinator is paused at its next poll; then
// without a final report), or failed when the reply broke off after the range's last
// byte (a Content-Length one byte too long).
TEST(ScriptedDownload, AFileWhoseEveryByteArrivedIsKeptWhateverTheStateAtTheEnd) {
  constexpr std::int32_t total = 500000;
  const std::string resource = ResourceText(total);
  const std::string whole = RangeReply(resource, "0-500000");
  const std::string longer = "HTTP/1.1 206 Partial Content\r\n" + ContentRangeLine(0, total - 1, total) +
                             "Content-Length: " + std::to_string(total + 1) + "\r\n\r\n" + resource;
  enum class Then { Nothing, StopAtTheLastBlock, PauseOnceTheWorkerHasEnded };
  const struct {
    const char* name;
    const std::string& reply;
    Then then;
    std::vector<std::int32_t> finals;
  } cases[] = {
      {"stopped after the last block", whole, Then::StopAtTheLastBlock, {}},
      {"paused once the last worker has ended", whole, Then::PauseOnceTheWorkerHasEnded, {}},
      {"failed after the last byte", longer, Then::Nothing, {EventFailed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server;
    server.SetHandler([&](const RecordedRequest& request) {
      return ScriptedReply{RangeOf(request).empty() ? HttpResponse(200, "", resource) : c.reply};
    });
    TempFolder out;
    RangeWatch http;
    TrackingKernel kernel;
    fakes::FakeRuntime runtime(true);
    DownloadTaskList tasks;
    MultiDownloader object(tasks, http, kernel, runtime);
    const auto recorder = ProgressRecorder::Make();
    recorder->SetHook([&](const Report& report) {
      if (report.done == total && c.then == Then::StopAtTheLastBlock) object.Stop(1);
    });
    kernel.SetBeforeSleep([&] {
      if (c.then == Then::PauseOnceTheWorkerHasEnded && http.Closed() == 1) object.Pause(1);
    });

    ASSERT_GT(object.Download(server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
    ASSERT_TRUE(kernel.WaitUntilAllClosed());
    const auto reports = recorder->Reports();
    ExpectOrderedProgress(reports, 1, total);
    ASSERT_FALSE(reports.empty());
    std::vector<std::int32_t> finals;
    for (const Report& report : Finals(reports)) finals.push_back(report.event);
    EXPECT_EQ(finals, c.finals);
    EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(total));
    EXPECT_FALSE(std::filesystem::exists(out.Path() / "pkg.zip.part"));
  }
}

TEST(ScriptedDownload, ResumedAfterAStopTheTaskFinishesWithWhatItHas) {
  constexpr std::int32_t total = 2 * RangeSize;
  GatedServer gated(total, 2);
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(downloader.object.Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1),
            0);
  ASSERT_TRUE(gated.server.WaitForRequests(3, WaitLimit));
  downloader.object.Stop(1);
  gated.Of(1).Open();
  ASSERT_TRUE(recorder->WaitForReports(1));  // the first worker has seen the stop and ends
  downloader.object.Resume(1);
  gated.Of(2).Open();

  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  const auto reports = recorder->Reports();
  ExpectOrderedProgress(reports, 1, total);
  ASSERT_EQ(Finals(reports).size(), 1u);
  const Report final = reports.back();
  EXPECT_EQ(final.event, EventFinished);
  EXPECT_EQ(final.total, total);
  EXPECT_EQ(final.done, reports[reports.size() - 2].done);
  EXPECT_LT(final.done, total);
  // The first range holds one block: the package is not whole and is not kept.
  ExpectNoPackage(out, "pkg.zip");
  EXPECT_EQ(downloader.runtime.FailureCodes(), std::vector<platform::StatusCode>{platform::StatusCode::CutShort});
}

TEST(ScriptedDownload, TheThreadCountCapsTheConnections) {
  constexpr std::int32_t total = 5 * RangeSize;
  GatedServer gated(total, 5);
  TempFolder out;
  Downloader downloader;
  const auto recorder = ProgressRecorder::Make();

  ASSERT_GT(downloader.object.Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 2, recorder->Callback(), 1),
            0);
  ASSERT_TRUE(gated.server.WaitForRequests(3, WaitLimit));
  // Several launch steps later, still two ranges asked for.
  DownloadBeside(downloader.object, gated, out, 2);
  EXPECT_EQ(gated.RangeRequests(), 2u);
  for (std::size_t range = 1; range <= 5; ++range) gated.Of(range).Open();

  ASSERT_TRUE(recorder->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(recorder->Reports(), 1, total);
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(total));
  // Over the whole download, the server never held more than two of its requests.
  EXPECT_EQ(gated.RangeRequests(), 5u);
  EXPECT_EQ(gated.MostHeldAtOnce(), 2u);
}

TEST(ScriptedDownload, AReleasedListGetsNoReportsWhileTheDownloadGoesOn) {
  GatedServer gated(500000, 1);
  TempFolder out;
  TrackingKernel kernel;
  fakes::FakeRuntime runtime(true);
  const auto recorder = ProgressRecorder::Make();
  {
    DownloadTaskList tasks;
    MultiDownloader object(tasks, platform::HttpClient::Default(), kernel, runtime);
    ASSERT_GT(object.Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
    ASSERT_TRUE(gated.server.WaitForRequests(2, WaitLimit));
  }  // the program ends: the object, then the list
  gated.Of(1).Open();
  ASSERT_TRUE(kernel.WaitUntilAllClosed());
  EXPECT_TRUE(recorder->Reports().empty());
  EXPECT_TRUE(ReadWholeFile(out.Path() / "pkg.zip") == ResourceBytes(500000));
}

// The release of the list waits for a report that is under way, so that no report
// reaches its receiver once the list is gone.
TEST(ScriptedDownload, ReleasingTheListWaitsForAReportInProgress) {
  GatedServer gated(500000, 1);
  TempFolder out;
  TrackingKernel kernel;
  fakes::FakeRuntime runtime(true);
  const auto recorder = ProgressRecorder::Make();
  Gate inReport, endReport;
  std::atomic<bool> released{false};
  std::atomic<int> reportsAfterRelease{0};
  recorder->SetHook([&](const Report&) {
    if (released) ++reportsAfterRelease;
    inReport.Open();
    endReport.Wait();
  });
  auto tasks = std::make_unique<DownloadTaskList>();
  auto object = std::make_unique<MultiDownloader>(*tasks, platform::HttpClient::Default(), kernel, runtime);
  ASSERT_GT(object->Download(gated.server.Url("/pkg.zip"), out.File("pkg.zip"), 10, recorder->Callback(), 1), 0);
  gated.Of(1).Open();
  inReport.Wait();  // the first report is under way and held there

  Gate releasing;
  std::thread end([&] {
    releasing.Open();
    object.reset();
    tasks.reset();
    released = true;
  });
  releasing.Wait();
  // Meanwhile a download of another list runs from start to end.
  Downloader beside;
  DownloadBeside(beside.object, gated, out, 1);
  EXPECT_FALSE(released) << "the list was released while a report was still running";
  endReport.Open();
  end.join();
  ASSERT_TRUE(kernel.WaitUntilAllClosed());
  ASSERT_TRUE(beside.kernel.WaitUntilAllClosed());
  EXPECT_EQ(reportsAfterRelease, 0);
}

TEST(ScriptedDownload, StateOperationsLeaveFailedAndEndedEntriesAlone) {
  const std::string resource = ResourceText(1000);
  ScriptedHttpServer server;
  server.SetHandler([&](const RecordedRequest& request) {
    if (request.RequestLine().starts_with("GET /gone ")) return ScriptedReply{};
    if (request.RequestLine().starts_with("GET /empty ")) return ScriptedReply{"HTTP/1.1 200 OK\r\n\r\n"};
    return ScriptedReply{RangeReply(resource, RangeOf(request))};
  });
  TempFolder out;
  Downloader downloader;
  MultiDownloader& object = downloader.object;

  // Nothing to do on an empty list.
  object.PauseAll();
  object.StopAll();
  object.ResumeAll();
  object.StopAndResumeAll();
  EXPECT_EQ(downloader.tasks.Count(), 0);

  const auto first = ProgressRecorder::Make();
  const TaskHandle ended = object.Download(server.Url("/a.bin"), out.File("a.bin"), 10, first->Callback(), 1);
  ASSERT_GT(ended, 0);
  ASSERT_TRUE(first->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  EXPECT_EQ(object.Download(server.Url("/gone"), out.File("b.bin"), 10, first->Callback(), 1), -1);
  EXPECT_EQ(object.Download(server.Url("/empty"), out.File("c.bin"), 10, first->Callback(), 1), 0);

  for (const std::int32_t number : {INT_MIN, -1, 0, 1, 2, 3, 4, 99, INT_MAX}) {
    object.Pause(number);
    object.Stop(number);
    object.Resume(number);
    object.StopAndResume(number);
  }
  object.PauseAll();
  object.StopAll();
  object.StopAndResumeAll();
  object.ResumeAll();
  EXPECT_EQ(downloader.tasks.Count(), 3);
  EXPECT_EQ(downloader.tasks.At(1), ended);
  EXPECT_EQ(downloader.tasks.At(2), -1);
  EXPECT_EQ(downloader.tasks.At(3), 0);
  // Each failed start keeps its reason; a task that finished, and a number outside the
  // list, have none.
  const std::pair<std::int32_t, platform::StatusCode> failures[] = {
      {1, platform::StatusCode::Ok},       {2, platform::StatusCode::BadReply}, {3, platform::StatusCode::BadReply},
      {0, platform::StatusCode::Ok},       {4, platform::StatusCode::Ok},       {INT_MIN, platform::StatusCode::Ok}};
  for (const auto& [number, code] : failures) EXPECT_EQ(object.Failure(number).Code(), code) << number;

  // A task started after them is task 4 and runs undisturbed.
  const auto fourth = ProgressRecorder::Make();
  const TaskHandle handle = object.Download(server.Url("/d.bin"), out.File("d.bin"), 10, fourth->Callback(), 1);
  ASSERT_GT(handle, 0);
  EXPECT_NE(handle, ended);
  ASSERT_TRUE(fourth->WaitForFinal());
  ASSERT_TRUE(downloader.kernel.WaitUntilAllClosed());
  ExpectCompleteSequence(fourth->Reports(), 4, 1000);
  ExpectCompleteSequence(first->Reports(), 1, 1000);
  EXPECT_EQ(downloader.tasks.NumberOf(handle), 4);
}

}  // namespace
}  // namespace signmaker
