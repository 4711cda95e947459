// Time values, Gregorian dates and units, dates and time zones. The three
// value classes are plain containers on Windows; every calendar computation
// gives its neutral result.
#include "classes.h"
#include "frame/bindings.h"
#include "frame/stubs.h"

namespace lattice {

namespace {

// CFTimeIntervalXKZ data. A CFAbsoluteTimeXKZ declares no data of its own and
// keeps its time value here, so routines of both classes find it through the
// record of CFTimeIntervalXKZ: the host places a subclass's data after its
// superclass's, and the subclass's own offset points past this value.
struct TimeValue {
  double time;
};

// CoreFoundation's Gregorian date record.
struct GregorianDate {
  int32_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  double second;
};
static_assert(sizeof(GregorianDate) == 16 && offsetof(GregorianDate, month) == 4 &&
                  offsetof(GregorianDate, minute) == 7 && offsetof(GregorianDate, second) == 8,
              "CFGregorianDateXKZ data");

// CoreFoundation's Gregorian units record.
struct GregorianUnits {
  int32_t years;
  int32_t months;
  int32_t days;
  int32_t hours;
  int32_t minutes;
  uint8_t gap[4];
  double seconds;
};
static_assert(sizeof(GregorianUnits) == 32 && offsetof(GregorianUnits, seconds) == 24,
              "CFGregorianUnitsXKZ data");

// Each layout inside an object, found through the record whose data-offset
// word locates it.
TimeValue* Time(HostObject object) { return InstanceData<TimeValue>(timeIntervalClass, object); }
GregorianDate* Gregorian(HostObject object) {
  return InstanceData<GregorianDate>(gregorianDateClass, object);
}
GregorianUnits* Units(HostObject object) {
  return InstanceData<GregorianUnits>(gregorianUnitsClass, object);
}

// Property routines, one getter and one setter per property; the parameter
// word is 0 for every property here and is not used. Whole fields (32-bit
// integers, binary64 values) are read and written unchanged: no range check,
// no normalisation. The byte fields are declared as Integer: their getters
// widen without sign (0 to 255), their setters keep the low 8 bits.
double GetValue(HostObject o, uint32_t) { return Time(o)->time; }
void SetValue(HostObject o, uint32_t, double v) { Time(o)->time = v; }

int32_t GetYear(HostObject o, uint32_t) { return Gregorian(o)->year; }
void SetYear(HostObject o, uint32_t, int32_t v) { Gregorian(o)->year = v; }
int32_t GetMonth(HostObject o, uint32_t) { return Gregorian(o)->month; }
void SetMonth(HostObject o, uint32_t, int32_t v) { Gregorian(o)->month = static_cast<uint8_t>(v); }
int32_t GetDay(HostObject o, uint32_t) { return Gregorian(o)->day; }
void SetDay(HostObject o, uint32_t, int32_t v) { Gregorian(o)->day = static_cast<uint8_t>(v); }
int32_t GetHour(HostObject o, uint32_t) { return Gregorian(o)->hour; }
void SetHour(HostObject o, uint32_t, int32_t v) { Gregorian(o)->hour = static_cast<uint8_t>(v); }
int32_t GetMinute(HostObject o, uint32_t) { return Gregorian(o)->minute; }
void SetMinute(HostObject o, uint32_t, int32_t v) { Gregorian(o)->minute = static_cast<uint8_t>(v); }
double GetSecond(HostObject o, uint32_t) { return Gregorian(o)->second; }
void SetSecond(HostObject o, uint32_t, double v) { Gregorian(o)->second = v; }

int32_t GetYears(HostObject o, uint32_t) { return Units(o)->years; }
void SetYears(HostObject o, uint32_t, int32_t v) { Units(o)->years = v; }
int32_t GetMonths(HostObject o, uint32_t) { return Units(o)->months; }
void SetMonths(HostObject o, uint32_t, int32_t v) { Units(o)->months = v; }
int32_t GetDays(HostObject o, uint32_t) { return Units(o)->days; }
void SetDays(HostObject o, uint32_t, int32_t v) { Units(o)->days = v; }
int32_t GetHours(HostObject o, uint32_t) { return Units(o)->hours; }
void SetHours(HostObject o, uint32_t, int32_t v) { Units(o)->hours = v; }
int32_t GetMinutes(HostObject o, uint32_t) { return Units(o)->minutes; }
void SetMinutes(HostObject o, uint32_t, int32_t v) { Units(o)->minutes = v; }
double GetSeconds(HostObject o, uint32_t) { return Units(o)->seconds; }
void SetSeconds(HostObject o, uint32_t, double v) { Units(o)->seconds = v; }

PropertyDefinition timeIntervalProperties[] = {
    PROPERTY("Value", "Double", GetValue, SetValue, 4),
};

PropertyDefinition absoluteTimeProperties[] = {
    READ_ONLY_PROPERTY("Date", "CFDateXKZ", ReturnsNil, 4),
};

MethodDefinition absoluteTimeMethods[] = {
    METHOD("DayofYear(timezone as CFTimeZoneXKZ) as Integer", ReturnsZero, 4),
    METHOD("DayofWeek(timezone as CFTimeZoneXKZ) as Integer", ReturnsZero, 4),
    METHOD("WeekofYear(timezone as CFTimeZoneXKZ) as Integer", ReturnsZero, 4),
    METHOD("GregorianDate(timezone as CFTimeZoneXKZ) as CFGregorianDateXKZ", ReturnsNil, 4),
    METHOD("AddGregorianUnits(timezone as CFTimeZoneXKZ, units as CFGregorianUnitsXKZ) as CFAbsoluteTimeXKZ", ReturnsNil, 4),
    METHOD("GetDifferenceAsGregorianUnits(secondtime as CFAbsoluteTimeXKZ, timezone as CFTimeZoneXKZ, flags as integer) as CFGregorianUnitsXKZ", ReturnsNil, 4),
};

PropertyDefinition gregorianDateProperties[] = {
    PROPERTY("Year", "Integer", GetYear, SetYear, 4),
    PROPERTY("Month", "Integer", GetMonth, SetMonth, 4),
    PROPERTY("Day", "Integer", GetDay, SetDay, 4),
    PROPERTY("Hour", "Integer", GetHour, SetHour, 4),
    PROPERTY("Minute", "Integer", GetMinute, SetMinute, 4),
    PROPERTY("Second", "Double", GetSecond, SetSecond, 4),
};

MethodDefinition gregorianDateMethods[] = {
    METHOD("Valid as boolean", ReturnsFalse, 4),
    METHOD("DateValid as boolean", ReturnsFalse, 4),
    METHOD("TimeValid as boolean", ReturnsFalse, 4),
    METHOD("IsValid(flags as integer) as boolean", ReturnsFalse, 4),
    METHOD("AbsoluteTime(timezone as CFTimeZoneXKZ) as CFAbsoluteTimeXKZ", ReturnsNil, 4),
};

PropertyDefinition gregorianUnitsProperties[] = {
    PROPERTY("Years", "Integer", GetYears, SetYears, 4),
    PROPERTY("Months", "Integer", GetMonths, SetMonths, 4),
    PROPERTY("Days", "Integer", GetDays, SetDays, 4),
    PROPERTY("Hours", "Integer", GetHours, SetHours, 4),
    PROPERTY("Minutes", "Integer", GetMinutes, SetMinutes, 4),
    PROPERTY("Seconds", "Double", GetSeconds, SetSeconds, 4),
};

MethodDefinition dateMethods[] = {
    METHOD("AbsoluteTime as CFAbsoluteTimeXKZ", ReturnsNil, 4),
    METHOD("TimeIntervalSinceDate(otherdate as CFDateXKZ) as CFTimeIntervalXKZ", ReturnsNil, 4),
    METHOD("Compare(otherdate as CFDateXKZ) as integer", ReturnsZero, 4),
};

MethodDefinition timeZoneMethods[] = {
    METHOD("Name as CFStringXKZ", ReturnsNil, 4),
    METHOD("Data as CFBinaryDataXKZ", ReturnsNil, 4),
    METHOD("Abbreviation(atTime as CFAbsoluteTimeXKZ) as CFStringXKZ", ReturnsNil, 4),
    METHOD("SecondsFromGMT(atTime as CFAbsoluteTimeXKZ) as CFTimeIntervalXKZ", ReturnsNil, 4),
    METHOD("IsDaylightSavingTime(atTime as CFAbsoluteTimeXKZ) as boolean", ReturnsFalse, 4),
};

// A new object of a time value class holding `time`, or nil when the host
// cannot make one. The object's one reference goes to the caller.
HostObject NewTimeObject(const char* className, double time) {
  HostObject object = host::PluginNewInstance(className);
  if (object == nullptr) return nullptr;
  Time(object)->time = time;
  return object;
}

}  // namespace

HostObject NewAbsoluteTime(double time) { return NewTimeObject("CFAbsoluteTimeXKZ", time); }

HostObject NewTimeInterval(double time) { return NewTimeObject("CFTimeIntervalXKZ", time); }

ClassDefinition timeZoneClass{
    .name = "CFTimeZoneXKZ", .superName = "CFObjectXKZ", METHOD_LIST(timeZoneMethods), .flags = 4};

ClassDefinition dateClass{
    .name = "CFDateXKZ", .superName = "CFObjectXKZ", METHOD_LIST(dateMethods), .flags = 4};

ClassDefinition gregorianDateClass{
    .name = "CFGregorianDateXKZ",
    .dataSize = sizeof(GregorianDate),
    PROPERTY_LIST(gregorianDateProperties),
    METHOD_LIST(gregorianDateMethods),
    .flags = 4,
};

ClassDefinition gregorianUnitsClass{
    .name = "CFGregorianUnitsXKZ",
    .dataSize = sizeof(GregorianUnits),
    PROPERTY_LIST(gregorianUnitsProperties),
    .flags = 4,
};

ClassDefinition timeIntervalClass{
    .name = "CFTimeIntervalXKZ",
    .dataSize = sizeof(TimeValue),
    PROPERTY_LIST(timeIntervalProperties),
    .flags = 4,
};

// No data of its own: the time value lives in the CFTimeIntervalXKZ part.
ClassDefinition absoluteTimeClass{
    .name = "CFAbsoluteTimeXKZ",
    .superName = "CFTimeIntervalXKZ",
    PROPERTY_LIST(absoluteTimeProperties),
    METHOD_LIST(absoluteTimeMethods),
    .flags = 4,
};

}  // namespace lattice
