/*
 * Keeps recorded calls and queued answers in shared vectors that outlive a single test, so reset()
 * has to come before each new sequence.
 */
#include "attribute_recorder.h"

namespace attributes {

namespace {
std::vector<Call> recorded;
std::vector<HRESULT> pending;
} // namespace

void reset(std::vector<HRESULT> answers)
{
    recorded.clear();
    pending = std::move(answers);
}

const std::vector<Call> &calls()
{
    return recorded;
}

HRESULT WINAPI record(HWND window, DWORD attribute, LPCVOID value, DWORD size)
{
    // The value is read only when its size matches a BOOL.
    recorded.push_back(
        {window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL *>(value) : -1, size});
    if (pending.empty()) return S_OK;
    const HRESULT answer = pending.front();
    pending.erase(pending.begin());
    return answer;
}

} // namespace attributes
