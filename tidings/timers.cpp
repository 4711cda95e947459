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
    PROPERTY("", "KeyCode", "Integer", 0, kDirectField, nullptr, 12),
    PROPERTY("", "KeyModifier", "Integer", 0, kDirectField, nullptr, 8),
    PROPERTY("", "HotKeyID", "Integer", 0, kDirectField, nullptr, 4),
    PROPERTY("", "HotKeySignature", "Integer", 0, kDirectField, nullptr, 20),
    PROPERTY("", "HotKeyRef", "Integer", 0, kDirectField, nullptr, 0),
    PROPERTY("", "LastError", "Integer", 0, kDirectField, nullptr, 16),
};

MethodDefinition hotKeyMethods[] = {
    METHOD(AddKey, nullptr, "AddKey(keycode as integer, keymodifier as integer, hotkeysignature as integer, hotkeyid as integer)", 0),
    METHOD(RemoveKey, nullptr, "RemoveKey", 0),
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
    PROPERTY("Status", "Lasterror", "Integer", 0, kDirectField, kDirectField, 16),
    PROPERTY("Status", "Available", "Boolean", 0, kDirectField, nullptr, 20),
    PROPERTY("Status", "Mode", "Integer", 0, kDirectField, ROUTINE(SetMode), 0),
    PROPERTY("Status", "Period", "Integer", 0, ROUTINE(GetPeriod), ROUTINE(SetPeriod), 0),
    PROPERTY("Status", "PeriodSeconds", "Double", 0, ROUTINE(GetPeriodSeconds), ROUTINE(SetPeriodSeconds), 0),
};

MethodDefinition timerMethods[] = {
    METHOD(CreateTimer, nullptr, "Create", 0),
};

EventDefinition timerEvents[] = {
    {"Action", 0},
};

// --- CarbonEventsIdleTimerXKZ

CarbonStatusData* IdleTimer(HostObject object) {
  return InstanceData<CarbonStatusData>(idleTimerClass, object);
}

void ConstructIdleTimer(HostObject object) { IdleTimer(object)->lasterror = -1; }

// Neither the delay nor the interval is read.
void CreateIdleTimer(HostObject object, double, double) { IdleTimer(object)->lasterror = -1; }

PropertyDefinition idleTimerProperties[] = {
    PROPERTY("Status", "Lasterror", "Integer", 0, kDirectField, kDirectField, 0),
    PROPERTY("Status", "Available", "Boolean", 0, kDirectField, nullptr, 4),
};

MethodDefinition idleTimerMethods[] = {
    METHOD(CreateIdleTimer, nullptr, "Create(delay as double, interval as double)", 0),
};

EventDefinition idleTimerEvents[] = {
    {"Action(state as integer)", 0},
};

}  // namespace

ClassDefinition hotKeyClass =
    ClassRecord("CarbonHotKeyXKZ", nullptr, sizeof(HotKeyData), nullptr, ROUTINE(RemoveKey),
                hotKeyProperties, COUNT_OF(hotKeyProperties), hotKeyMethods,
                COUNT_OF(hotKeyMethods), nullptr, 0, 0);

ClassDefinition timerClass =
    ClassRecord("CarbonEventsTimerXKZ", nullptr, sizeof(TimerData), ROUTINE(ConstructTimer),
                ROUTINE(DoesNothing), timerProperties, COUNT_OF(timerProperties), timerMethods,
                COUNT_OF(timerMethods), timerEvents, COUNT_OF(timerEvents), 0);

ClassDefinition idleTimerClass =
    ClassRecord("CarbonEventsIdleTimerXKZ", nullptr, sizeof(CarbonStatusData),
                ROUTINE(ConstructIdleTimer), ROUTINE(DoesNothing), idleTimerProperties,
                COUNT_OF(idleTimerProperties), idleTimerMethods, COUNT_OF(idleTimerMethods),
                idleTimerEvents, COUNT_OF(idleTimerEvents), 0);
