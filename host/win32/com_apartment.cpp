/*
 * Finds out which COM apartment the calling thread is in and initialises COM only when there is
 * none. The constructor keeps the outcome in two flags, and the destructor uninitialises only if
 * one of them says so. Both must run on the same thread, since COM counts initialisations per
 * thread.
 */
#include "com_apartment.h"

// windows.h comes first: the other system headers build on it.
#include <windows.h>

#include <objbase.h>

namespace win32 {

Apartment currentApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (FAILED(CoGetApartmentType(&type, &qualifier))) return Apartment::None; // CO_E_NOTINITIALIZED
    switch (type) {
    case APTTYPE_STA:
    case APTTYPE_MAINSTA:
        return Apartment::SingleThreaded;
    case APTTYPE_MTA:
        return qualifier == APTTYPEQUALIFIER_IMPLICIT_MTA ? Apartment::None : Apartment::MultiThreaded;
    default:
        return Apartment::Other;
    }
}

ComApartment::ComApartment()
{
    switch (currentApartment()) {
    case Apartment::SingleThreaded:
        ready_ = true;
        return;
    case Apartment::None: {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        initialisedHere_ = SUCCEEDED(hr);
        ready_ = initialisedHere_;
        return;
    }
    // In a multithreaded or other apartment both flags stay false, so the destructor leaves COM
    // alone.
    default:
        return;
    }
}

ComApartment::~ComApartment()
{
    if (initialisedHere_) CoUninitialize();
}

} // namespace win32
