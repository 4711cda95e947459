// Hot keys and timers. On Windows no hot key is installed and no timer fires;
// what works is the timer's period, kept once in seconds and also readable
// and assignable in milliseconds.
#include <cmath>
#include <cstdint>
#include <limits>

#include "frame/stubs.h"
#include "tidings.h"

namespace {

// --- CarbonHotKeyXKZ

struct HotKeyData {
  int32_t hotKeyRef;
  int32_t hotKeyID;
  int32_t keyModifier;
  int32_t keyCode;
  int32_t lastError;
  int32_t hotKeySignature;
};
static_assert(sizeof(HotKeyData) == 24, "hot key data");

HotKeyData* HotKey(HostObject object) { return InstanceData<HotKeyData>(hotKeyClass, object); }

// Nothing is stored: the key properties are read only and stay 0.
void AddKey(HostObject object, int32_t, int32_t, int32_t, int32_t) {
  HotKey(object)->lastError = -1;
}

// Also the destructor.
void RemoveKey(HostObject object) { HotKey(object)->lastError = -1; }

// The group of each row is an empty string, which the host tells apart from
// an absent group.
PropertyDefinition hotKeyProperties[] = {
    InGroup("", READ_ONLY_FIELD("KeyCode", "Integer", HotKeyData, keyCode)),
    InGroup("", READ_ONLY_FIELD("KeyModifier", "Integer", HotKeyData, keyModifier)),
    InGroup("", READ_ONLY_FIELD("HotKeyID", "Integer", HotKeyData, hotKeyID)),
    InGroup("", READ_ONLY_FIELD("HotKeySignature", "Integer", HotKeyData, hotKeySignature)),
    InGroup("", READ_ONLY_FIELD("HotKeyRef", "Integer", HotKeyData, hotKeyRef)),
    InGroup("", READ_ONLY_FIELD("LastError", "Integer", HotKeyData, lastError)),
};

MethodDefinition hotKeyMethods[] = {
    METHOD("AddKey(keycode as integer, keymodifier as integer, hotkeysignature as integer, hotkeyid as integer)", AddKey),
    METHOD("RemoveKey", RemoveKey),
};

// --- CarbonEventsTimerXKZ

struct TimerData {
  int32_t mode;
  uint32_t reserved1;
  double periodSeconds;
  int32_t lasterror;
  bool available;
  uint32_t reserved2[2];
};
static_assert(offsetof(TimerData, periodSeconds) == 8, "PeriodSeconds");
static_assert(offsetof(TimerData, lasterror) == 16, "Lasterror");
static_assert(offsetof(TimerData, available) == 20, "Available");
static_assert(sizeof(TimerData) == 32, "timer data");

TimerData* Timer(HostObject object) { return InstanceData<TimerData>(timerClass, object); }

// Where an installed timer would be adjusted to new settings; there is none.
void TimerSettingsChanged(HostObject) {}

// Available keeps the host's zero.
void ConstructTimer(HostObject object) {
  TimerData* timer = Timer(object);
  timer->lasterror = -1;
  timer->periodSeconds = 1.0;
  timer->mode = 0;
}

void CreateTimer(HostObject object) { Timer(object)->lasterror = -1; }

void SetMode(HostObject object, uint32_t, int32_t mode) {
  Timer(object)->mode = mode;
  Timer(object)->lasterror = 0;
  TimerSettingsChanged(object);
}

// Milliseconds truncated toward zero. A product outside the 32-bit range, or
// NaN, reads as the lowest integer (what the x86 conversion itself answers),
// rather than being left to the compiler. A period the Period setter stored
// reads back whole: 1001 is kept as 1.001 s, whose product 1000.9999999999999
// would otherwise truncate to 1000.
int32_t GetPeriod(HostObject object, uint32_t) {
  double seconds = Timer(object)->periodSeconds;
  double milliseconds = seconds * 1000.0;
  if (!(milliseconds > -2147483649.0 && milliseconds < 2147483648.0))
    return std::numeric_limits<int32_t>::min();
  double whole = std::trunc(milliseconds);
  double away = whole + (milliseconds < 0 ? -1.0 : 1.0);
  if (away / 1000.0 == seconds) whole = away;
  if (!(whole > -2147483649.0 && whole < 2147483648.0)) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(whole);
}

void SetPeriod(HostObject object, uint32_t, int32_t milliseconds) {
  Timer(object)->periodSeconds = milliseconds / 1000.0;
  Timer(object)->lasterror = 0;
  TimerSettingsChanged(object);
}

double GetPeriodSeconds(HostObject object, uint32_t) { return Timer(object)->periodSeconds; }

void SetPeriodSeconds(HostObject object, uint32_t, double seconds) {
  Timer(object)->periodSeconds = seconds;
  Timer(object)->lasterror = 0;
  TimerSettingsChanged(object);
}

PropertyDefinition timerProperties[] = {
    InGroup("Status", FIELD("Lasterror", "Integer", TimerData, lasterror)),
    InGroup("Status", READ_ONLY_FIELD("Available", "Boolean", TimerData, available)),
    // The host reads the field itself; an assignment goes through SetMode.
    {.group = "Status", .name = "Mode", .type = "Integer", .getter = kDirectField,
     .setter = ROUTINE(SetMode), .param = offsetof(TimerData, mode)},
    InGroup("Status", PROPERTY("Period", "Integer", GetPeriod, SetPeriod)),
    InGroup("Status", PROPERTY("PeriodSeconds", "Double", GetPeriodSeconds, SetPeriodSeconds)),
};

MethodDefinition timerMethods[] = {
    METHOD("Create", CreateTimer),
};

EventDefinition timerEvents[] = {
    EVENT("Action"),
};

// --- CarbonEventsIdleTimerXKZ

CarbonStatusData* IdleTimer(HostObject object) {
  return InstanceData<CarbonStatusData>(idleTimerClass, object);
}

void ConstructIdleTimer(HostObject object) { IdleTimer(object)->lasterror = -1; }

// Neither the delay nor the interval is read.
void CreateIdleTimer(HostObject object, double, double) { IdleTimer(object)->lasterror = -1; }

PropertyDefinition idleTimerProperties[] = {
    InGroup("Status", FIELD("Lasterror", "Integer", CarbonStatusData, lasterror)),
    InGroup("Status", READ_ONLY_FIELD("Available", "Boolean", CarbonStatusData, available)),
};

MethodDefinition idleTimerMethods[] = {
    METHOD("Create(delay as double, interval as double)", CreateIdleTimer),
};

EventDefinition idleTimerEvents[] = {
    EVENT("Action(state as integer)"),
};

}  // namespace

ClassDefinition hotKeyClass{
    .name = "CarbonHotKeyXKZ",
    .dataSize = sizeof(HotKeyData),
    .destructor = ROUTINE(RemoveKey),
    PROPERTY_LIST(hotKeyProperties),
    METHOD_LIST(hotKeyMethods),
};

ClassDefinition timerClass{
    .name = "CarbonEventsTimerXKZ",
    .dataSize = sizeof(TimerData),
    .constructor = ROUTINE(ConstructTimer),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(timerProperties),
    METHOD_LIST(timerMethods),
    EVENT_LIST(timerEvents),
};

ClassDefinition idleTimerClass{
    .name = "CarbonEventsIdleTimerXKZ",
    .dataSize = sizeof(CarbonStatusData),
    .constructor = ROUTINE(ConstructIdleTimer),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(idleTimerProperties),
    METHOD_LIST(idleTimerMethods),
    EVENT_LIST(idleTimerEvents),
};
