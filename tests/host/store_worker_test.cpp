#include "store/store_worker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir_test.h"

namespace fs = std::filesystem;

namespace velune {
namespace {

struct Delivery {
  int index;
  std::thread::id thread;
  bool ok;
  Error error;
  std::optional<std::string> value;
};

class StoreWorkerTest : public TempDirTest {
 protected:
  // A callback that records which call it answers and where it ran.
  StoreWorker::Callback record(int index) {
    return [this, index](StoreResult result) {
      deliveries_.push_back(Delivery{index, std::this_thread::get_id(), result.ok(), result.error(),
                                     result.take_value()});
    };
  }

  // Iterates the default main context until `count` results have arrived;
  // the deadline only keeps a broken worker from hanging the test run.
  void wait_for(size_t count) {
    bool expired = false;
    const guint timer = g_timeout_add_seconds(
        60,
        [](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &expired);
    while (deliveries_.size() < count && !expired) g_main_context_iteration(nullptr, TRUE);
    if (!expired) g_source_remove(timer);
    ASSERT_FALSE(expired) << "only " << deliveries_.size() << " of " << count << " results";
  }

  void expect_in_call_order() const {
    for (size_t i = 0; i < deliveries_.size(); ++i)
      EXPECT_EQ(deliveries_[i].index, static_cast<int>(i));
  }

  std::vector<Delivery> deliveries_;
};

TEST_F(StoreWorkerTest, ResultsArriveOnTheMainContextInCallOrder) {
  StoreWorker worker(db_path());
  worker.run(make_store_request("set", "dj_active_profile", "default"), record(0));
  worker.run(make_store_request("set", "dj_active_profile", "Viajes"), record(1));
  worker.run(make_store_request("get", "dj_active_profile"), record(2));
  worker.run(make_store_request("delete", "dj_active_profile"), record(3));
  worker.run(make_store_request("get", "dj_active_profile"), record(4));
  worker.run(make_store_request("set", "appTheme", "light"), record(5));
  worker.run(make_store_request("clear"), record(6));
  worker.run(make_store_request("get", "appTheme"), record(7));
  worker.run(make_store_request("set", "fin", "1"), record(8));

  // Let the worker finish everything while the main loop is not running:
  // results must still wait for the main context, not be delivered from
  // inside the calls or from the worker thread. The observer opens the
  // journal once the worker has made it: a file of no bytes is a cut one.
  const auto made = [this] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(db_path(), missing);
    return !missing && size > 0;
  };
  for (int tries = 0; !made() && tries < 6000; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  JournalStore observer(db_path());
  for (int tries = 0; !observer.get("fin").value() && tries < 6000; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(deliveries_.empty());
  wait_for(9);

  expect_in_call_order();
  for (const Delivery& d : deliveries_) {
    EXPECT_EQ(d.thread, std::this_thread::get_id());
    EXPECT_TRUE(d.ok) << d.error.text;
  }
  EXPECT_EQ(deliveries_[2].value, "Viajes");
  EXPECT_FALSE(deliveries_[4].value.has_value());
  EXPECT_FALSE(deliveries_[7].value.has_value());
}

TEST_F(StoreWorkerTest, BurstOfWritesEndsWithTheLastValue) {
  StoreWorker worker(db_path());
  std::string list = "[";
  for (int i = 0; i < 300; ++i) {
    list += std::to_string(i) + ",";
    worker.run(make_store_request("set", "dj_default_dreams", list), record(i));
  }
  // The caller keeps changing its list; each write took it as it was.
  list = "cambiada después";
  worker.run(make_store_request("get", "dj_default_dreams"), record(300));
  wait_for(301);

  expect_in_call_order();
  ASSERT_TRUE(deliveries_.back().value.has_value());
  EXPECT_EQ(deliveries_.back().value->substr(deliveries_.back().value->size() - 5), ",299,");
}

TEST_F(StoreWorkerTest, ShutdownRunsQueuedWritesAndTheirCallbacks) {
  StoreWorker worker(db_path());
  for (int i = 0; i < 200; ++i)
    worker.run(make_store_request("set", std::to_string(i), std::to_string(i * 7)), record(i));

  // The main loop has not run: shutdown itself must finish the writes and
  // answer every caller before it returns.
  worker.shutdown();
  ASSERT_EQ(deliveries_.size(), 200u);
  expect_in_call_order();

  JournalStore reopened(db_path());
  for (int i = 0; i < 200; ++i)
    EXPECT_EQ(reopened.get(std::to_string(i)).value(), std::to_string(i * 7));

  // Later calls are refused, still asynchronously.
  worker.run(make_store_request("set", "tarde", "x"), record(200));
  EXPECT_EQ(deliveries_.size(), 200u);
  wait_for(201);
  EXPECT_FALSE(deliveries_.back().ok);
  EXPECT_EQ(deliveries_.back().error.code, ErrorCode::Closed);
  EXPECT_FALSE(reopened.get("tarde").value().has_value());
}

TEST_F(StoreWorkerTest, DestroyingTheWorkerDrainsLikeShutdown) {
  {
    StoreWorker worker(db_path());
    worker.run(make_store_request("set", "dj_default_cfg", "{\"sound\":false}"), record(0));
    worker.run(make_store_request("set", "dj_default_cfg", "{\"sound\":true}"), record(1));
  }
  EXPECT_EQ(deliveries_.size(), 2u);
  EXPECT_EQ(JournalStore(db_path()).get("dj_default_cfg").value(), "{\"sound\":true}");
}

TEST_F(StoreWorkerTest, OpensLazilyAndReportsOpenFailureForEachCall) {
  {
    StoreWorker idle(db_path());
    EXPECT_FALSE(fs::exists(db_path())) << "no operation yet, so no file";
  }
  EXPECT_FALSE(fs::exists(db_path()));

  const fs::path plain_file = dir_ / "fichero";
  std::ofstream(plain_file) << "no soy una carpeta";
  StoreWorker worker((plain_file / "diario.db").string());
  worker.run(make_store_request("get", "k"), record(0));
  worker.run(make_store_request("set", "k", "v"), record(1));
  worker.run(make_store_request("clear"), record(2));
  wait_for(3);

  expect_in_call_order();
  for (const Delivery& d : deliveries_) {
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.error.code, ErrorCode::Unusable) << d.error.text;
  }
}

TEST_F(StoreWorkerTest, TheDaysSnapshotWaitsForAnIdleStoreOrTheClose) {
  const fs::path snapshots = dir_ / "copias-automaticas";
  // Finished snapshots only: one being written has another name.
  auto count = [&] {
    int finished = 0;
    if (fs::exists(snapshots))
      for (const auto& entry : fs::directory_iterator(snapshots))
        finished += entry.path().extension() == ".sqlite3";
    return finished;
  };
  JournalStore(db_path()).set("dj_default_dreams", "[{}]");

  {
    // Still within the idle delay after its reads: no snapshot yet; the
    // close takes it on the way out.
    StoreWorker worker(db_path(), std::chrono::hours(1));
    worker.run(make_store_request("get", "dj_default_dreams"), record(0));
    wait_for(1);
    EXPECT_EQ(count(), 0) << "not while the page may still be reading";
    worker.shutdown();
    EXPECT_EQ(count(), 1);
  }
  fs::remove_all(snapshots);
  {
    // Left idle: the snapshot comes by itself, after the reads.
    StoreWorker worker(db_path(), std::chrono::milliseconds(0));
    worker.run(make_store_request("get", "dj_default_dreams"), record(1));
    wait_for(2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(count(), 1);
  }
}

}  // namespace
}  // namespace velune
