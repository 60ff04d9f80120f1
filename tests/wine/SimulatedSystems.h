#pragma once
// The Windows a simulated monitor is on (driver/Probe.h), by name, for the tests that run a
// case on each: Windows 10 and 11 refusing or granting a frame at the monitor's density, and
// Windows 8.1, which knows only the monitor's density.

#include "Driver.h"

namespace simulated {

struct System {
    driver::SimulatedSystem Kind;
    const char* Name;
};
inline constexpr System kFrameRefused{driver::SimulatedSystem::FrameRefused, "FrameRefused"};
inline constexpr System kFrameScaled{driver::SimulatedSystem::FrameScaled, "FrameScaled"};
inline constexpr System kMonitorDensityOnly{driver::SimulatedSystem::MonitorDensityOnly, "MonitorDensityOnly"};
inline constexpr System kSystems[] = {kFrameRefused, kFrameScaled, kMonitorDensityOnly};

}  // namespace simulated
