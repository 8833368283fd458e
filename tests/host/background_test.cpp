#include "background.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velune {
namespace {

// Stands for a page's reply: records the thread that releases it.
struct Held {
  Held(std::mutex& m, std::vector<std::thread::id>& r) : mutex(&m), released_on(&r) {}
  Held(const Held&) = delete;
  std::mutex* mutex;
  std::vector<std::thread::id>* released_on;
  ~Held() {
    std::lock_guard lock(*mutex);
    released_on->push_back(std::this_thread::get_id());
  }
};

// Many short jobs at once, so that pool threads often finish after the main
// thread has run a job's callback: the case where a destroy notify would
// release what the callback held on a pool thread.
TEST(RunInBackground, WorkRunsOffTheMainThreadAndItsAnswerIsReleasedOnIt) {
  constexpr int kJobs = 200;
  const std::thread::id main_thread = std::this_thread::get_id();
  std::mutex mutex;
  std::vector<std::thread::id> released_on, worked_on, answered_on;
  std::vector<int> answers;
  for (int i = 0; i < kJobs; ++i) {
    auto held = std::make_shared<Held>(mutex, released_on);
    run_in_background<int>(
        [i, &mutex, &worked_on] {
          g_usleep(200);
          std::lock_guard lock(mutex);
          worked_on.push_back(std::this_thread::get_id());
          return i;
        },
        [held = std::move(held), &answers, &answered_on](int answer) {
          answers.push_back(answer);
          answered_on.push_back(std::this_thread::get_id());
        });
  }
  // Not a blocking iteration: a release on a pool thread wakes nobody.
  const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      if (released_on.size() == size_t(kJobs)) break;
    }
    ASSERT_LT(g_get_monotonic_time(), deadline) << "the jobs never finished";
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(100);
  }
  ASSERT_EQ(answers.size(), size_t(kJobs));
  for (std::thread::id id : worked_on) EXPECT_NE(id, main_thread);
  for (std::thread::id id : answered_on) EXPECT_EQ(id, main_thread);
  int off_main = 0;
  for (std::thread::id id : released_on) off_main += id != main_thread;
  EXPECT_EQ(off_main, 0) << "answers released on a pool thread";
}

}  // namespace
}  // namespace velune
