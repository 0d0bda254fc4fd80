#pragma once

#include <windows.h>

#include <vector>

// A stand-in for DwmSetWindowAttribute that records its calls and answers
// with the HRESULTs it is given, one per call, S_OK once they run out.
namespace attributes {

struct Call
{
    HWND window;
    DWORD attribute;
    BOOL value; // -1 when the value is not a 4-byte boolean
    DWORD size;
};

// Forgets the calls so far and sets the answers to come.
void reset(std::vector<HRESULT> answers = {});
const std::vector<Call> &calls();

HRESULT WINAPI record(HWND window, DWORD attribute, LPCVOID value, DWORD size);

} // namespace attributes
