#include "check.h"
#include "tests.h"

#include "com_apartment.h"

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <objbase.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace win32 {
std::ostream &operator<<(std::ostream &out, Apartment a)
{
    switch (a) {
    case Apartment::None:
        return out << "none";
    case Apartment::SingleThreaded:
        return out << "single-threaded";
    case Apartment::MultiThreaded:
        return out << "multithreaded";
    case Apartment::Other:
        return out << "other";
    }
    return out;
}
} // namespace win32

namespace {

using win32::Apartment;
using win32::ComApartment;
using win32::currentApartment;

// Each case runs on a thread of its own, so that it starts from a thread
// without COM and leaves nothing behind.
template <typename F> void onNewThread(F f)
{
    std::thread(f).join();
}

void freshThread()
{
    check::Case c("a thread without COM");
    onNewThread([] {
        CHECK_EQ(currentApartment(), Apartment::None);
        {
            const ComApartment com;
            CHECK(com.ready());
            CHECK(com.initialisedHere());
            CHECK_EQ(currentApartment(), Apartment::SingleThreaded);
        }
        CHECK_EQ(currentApartment(), Apartment::None); // undone on the way out
    });
}

// What Qt's Windows platform plugin leaves on the GUI thread.
void afterOleInitialize()
{
    check::Case c("OLE already initialised");
    onNewThread([] {
        CHECK(SUCCEEDED(OleInitialize(nullptr)));
        {
            const ComApartment com;
            CHECK(com.ready());
            CHECK(!com.initialisedHere());
        }
        CHECK_EQ(currentApartment(), Apartment::SingleThreaded); // still OLE's
        // One initialisation, one uninitialisation: nothing of ours was added
        // to the count, so COM is gone after OLE's own.
        OleUninitialize();
        CHECK_EQ(currentApartment(), Apartment::None);
    });
}

void multithreadedThread()
{
    check::Case c("a multithreaded thread");
    onNewThread([] {
        CHECK(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        {
            const ComApartment com;
            CHECK(!com.ready());
            CHECK(!com.initialisedHere());
            CHECK_EQ(currentApartment(), Apartment::MultiThreaded);
        }
        CoUninitialize();
    });
}

// Another thread's multithreaded apartment makes every thread without COM
// look multithreaded (implicitly); such a thread can still be single-threaded.
void besideAnotherThreadsMta()
{
    check::Case c("beside a multithreaded apartment of another thread");
    std::mutex m;
    std::condition_variable cv;
    bool mtaReady = false, done = false;
    std::thread holder([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        std::unique_lock lock(m);
        mtaReady = true;
        cv.notify_all();
        cv.wait(lock, [&] { return done; });
        CoUninitialize();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return mtaReady; });
    }
    onNewThread([] {
        CHECK_EQ(currentApartment(), Apartment::None);
        const ComApartment com;
        CHECK(com.ready());
        CHECK(com.initialisedHere());
        CHECK_EQ(currentApartment(), Apartment::SingleThreaded);
    });
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    holder.join();
}

} // namespace

void testComApartment()
{
    freshThread();
    afterOleInitialize();
    multithreadedThread();
    besideAnotherThreadsMta();
}
