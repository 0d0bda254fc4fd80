#pragma once

// Binds every platform facility to its desktop implementation, one guarded step
// each: a facility that cannot be bound is logged and the others still are.
void bindDesktopPlatform();
