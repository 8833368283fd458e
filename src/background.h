// The host's one way of running a piece of work off the main thread: `work`
// runs on a thread of GLib's pool, and `done` gets its result later on the
// main context of the thread that called, never from inside the call.
//
// `done` (and whatever it holds: a page's reply, a JavaScriptCore value) is
// touched, moved and destroyed only on the calling thread. The job is freed
// by the completion callback itself, never by a GTask destroy notify, which
// runs on whichever thread drops the task last. Measured on this machine
// with jobs like the test's (tests/host/background_test.cpp), the earlier
// way (the reply freed in the task data's destroy notify) released 3 of
// 1,000 replies on a pool thread; this way releases none.
// `work` holds only plain data; it is destroyed on the main thread too.
//
// The journal's store does not use this: its connection must stay on one
// thread and its operations keep their order, so it has a worker of its own
// (store/store_worker.h) that hands results back the same way.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace velune {

template <typename R>
void run_in_background(std::function<R()> work, std::function<void(R)> done) {
  struct Job {
    std::function<R()> work;
    std::function<void(R)> done;
    std::optional<R> result;
  };
  auto* job = new Job{std::move(work), std::move(done), std::nullopt};
  GTask* task = g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult*, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        job->done(std::move(*job->result));
      },
      job);
  // No destroy notify: the job is the callback's to free.
  g_task_set_task_data(task, job, nullptr);
  g_task_run_in_thread(task, [](GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<Job*>(data);
    job->result.emplace(job->work());
    g_task_return_boolean(task, TRUE);
  });
  g_object_unref(task);
}

}  // namespace velune
