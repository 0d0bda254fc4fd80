#pragma once

namespace win32 {

enum class Apartment { None, SingleThreaded, MultiThreaded, Other };

// The COM apartment of the calling thread. A thread that only sits in the
// process's implicit multithreaded apartment (because another thread made one)
// counts as None: it may still become single-threaded.
Apartment currentApartment();

// Keeps the calling thread in a single-threaded COM apartment for the life of
// the object, the model the window, the clipboard and drag and drop need.
//
// COM is initialised only when the thread has no apartment yet. Under Qt this
// object is made after the QApplication: Qt's Windows platform plugin has by
// then initialised OLE, which is a single-threaded apartment, on the GUI
// thread, and a second initialisation would only raise a count that must be
// balanced again. Without Qt (or with a platform plugin that does not do it)
// the object does the initialisation and undoes it when it goes.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

    // The thread is in a single-threaded apartment. False when it was already
    // multithreaded: a thread's model cannot change.
    bool ready() const { return ready_; }
    // This object initialised COM and will uninitialise it.
    bool initialisedHere() const { return initialisedHere_; }

private:
    bool ready_ = false;
    bool initialisedHere_ = false;
};

} // namespace win32
