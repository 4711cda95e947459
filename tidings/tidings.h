// Tidings: the records each part of the plug-in hands to PluginEntry, and the
// instance data layouts the host reads and writes through direct fields.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/host_types.h"
#include "frame/records.h"
#include "frame/values.h"

// Every record of Tidings carries flags 0, which the tables leave out.

// Booleans are one byte at the start of a 4-byte slot; the slot's other three
// bytes belong to nobody. Reference fields hold one host reference each.
struct CarbonListenerData {
  HostObject tabletPoint;
  HostObject tabletProximity;
  bool tablet;
  int32_t lasterror;
  bool available;
  uint32_t reserved[2];
  float mouseX;
  float mouseY;
  float mouseDeltaX;
  float mouseDeltaY;
  int32_t mouseModifierKeys;
  int32_t mouseButton;
  int32_t mouseClickCount;
  int32_t mouseChord;
  int32_t eventCount;
};
static_assert(offsetof(CarbonListenerData, tablet) == 8, "Tablet");
static_assert(offsetof(CarbonListenerData, lasterror) == 12, "Lasterror");
static_assert(offsetof(CarbonListenerData, available) == 16, "Available");
static_assert(offsetof(CarbonListenerData, mouseX) == 28, "MouseX");
static_assert(offsetof(CarbonListenerData, mouseDeltaY) == 40, "MouseDeltaY");
static_assert(offsetof(CarbonListenerData, eventCount) == 60, "EventCount");
static_assert(sizeof(CarbonListenerData) == 64, "listener data");

struct CarbonStatusData {
  int32_t lasterror;
  bool available;
  uint32_t reserved[2];
};
static_assert(offsetof(CarbonStatusData, available) == 4, "Available");
static_assert(sizeof(CarbonStatusData) == 16, "status data");


// records.cpp
extern ClassDefinition scrapClass;
extern ClassDefinition tabletPointClass;
extern ClassDefinition tabletProximityClass;

// listeners.cpp
extern ClassDefinition monitorEventsClass;
extern ClassDefinition applicationEventsClass;
extern ClassDefinition systemEventsClass;
extern ClassDefinition windowsEventsClass;

// timers.cpp
extern ClassDefinition hotKeyClass;
extern ClassDefinition timerClass;
extern ClassDefinition idleTimerClass;
