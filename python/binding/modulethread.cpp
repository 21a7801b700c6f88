#include "modulethread.h"

#include "pybind.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <mutex>

namespace py = pybind11;

namespace {
// How often a wait looks at the interpreter's signals: a Ctrl-C is answered
// well within a tenth of a second.
constexpr std::chrono::milliseconds signalSlice(20);
} // namespace

bool WaitCheckingSignals(const std::function<bool(std::chrono::milliseconds)>& waitSlice)
{
    for (;;) {
        bool over = false;
        {
            py::gil_scoped_release release;
            over = waitSlice(signalSlice);
        }
        if (over)
            return true;
        if (PyErr_CheckSignals() != 0)
            return false;
    }
}

ModuleThread::ModuleThread() : thread(std::make_unique<QThread>())
{
    thread->setObjectName("zorvek88 module");
    context = new QObject;
    context->moveToThread(thread.get());
    QObject::connect(thread.get(), &QThread::finished, context, &QObject::deleteLater);
    thread->start();
}

ModuleThread::~ModuleThread()
{
    py::gil_scoped_release release;
    thread->quit();
    thread->wait();
}

void ModuleThread::Run(const std::function<void()>& job, const std::function<void()>& interrupt)
{
    struct Done
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool over = false;
        std::exception_ptr thrown;
    };
    // Shared: the job may still hold it for a moment after the waiter has gone.
    const auto done = std::make_shared<Done>();
    QMetaObject::invokeMethod(
        context,
        [done, job] {
            try {
                job();
            } catch (...) {
                done->thrown = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(done->mutex);
            done->over = true;
            done->changed.notify_all();
        },
        Qt::QueuedConnection);
    const auto finished = [done](std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(done->mutex);
        return done->changed.wait_for(lock, limit, [&] { return done->over; });
    };
    if (!WaitCheckingSignals(finished)) {
        // The handler's exception stays set while the job winds up.
        py::error_already_set raised;
        interrupt();
        {
            py::gil_scoped_release release;
            std::unique_lock<std::mutex> lock(done->mutex);
            done->changed.wait(lock, [&] { return done->over; });
        }
        throw raised;
    }
    if (done->thrown)
        std::rethrow_exception(done->thrown);
}
