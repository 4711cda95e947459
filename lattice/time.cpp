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

// The record whose data-offset word locates each layout inside an object.
template <typename Data>
const ClassDefinition& RecordOf();
template <>
const ClassDefinition& RecordOf<TimeValue>() { return timeIntervalClass; }
template <>
const ClassDefinition& RecordOf<GregorianDate>() { return gregorianDateClass; }
template <>
const ClassDefinition& RecordOf<GregorianUnits>() { return gregorianUnitsClass; }

template <typename Member>
struct FieldTraits;
template <typename Data, typename T>
struct FieldTraits<T Data::*> {
  using Owner = Data;
  using Type = T;
};

template <auto Field>
using FieldOwner = typename FieldTraits<decltype(Field)>::Owner;
template <auto Field>
using FieldType = typename FieldTraits<decltype(Field)>::Type;

template <auto Field>
FieldType<Field>& FieldOf(HostObject object) {
  using Data = FieldOwner<Field>;
  return InstanceData<Data>(RecordOf<Data>(), object)->*Field;
}

// Property routines; the parameter word is 0 for every property here and is
// not used. Whole fields (32-bit integers, binary64 values) are read and
// written unchanged: no range check, no normalisation.
template <auto Field>
FieldType<Field> GetField(HostObject object, uint32_t) {
  return FieldOf<Field>(object);
}

template <auto Field>
void SetField(HostObject object, uint32_t, FieldType<Field> value) {
  FieldOf<Field>(object) = value;
}

// Byte fields declared as Integer: the getter widens without sign (0 to 255),
// the setter keeps the low 8 bits of the value.
template <auto Field>
int32_t GetByteField(HostObject object, uint32_t) {
  return FieldOf<Field>(object);
}

template <auto Field>
void SetByteField(HostObject object, uint32_t, int32_t value) {
  FieldOf<Field>(object) = static_cast<uint8_t>(value);
}

PropertyDefinition timeIntervalProperties[] = {
    PROPERTY(nullptr, "Value", "Double", kFlags4, ROUTINE(GetField<&TimeValue::time>),
             ROUTINE(SetField<&TimeValue::time>), 0),
};

PropertyDefinition absoluteTimeProperties[] = {
    PROPERTY(nullptr, "Date", "CFDateXKZ", kFlags4, ROUTINE(ReturnsNil), nullptr, 0),
};

MethodDefinition absoluteTimeMethods[] = {
    METHOD(ReturnsZero, nullptr, "DayofYear(timezone as CFTimeZoneXKZ) as Integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "DayofWeek(timezone as CFTimeZoneXKZ) as Integer", kFlags4),
    METHOD(ReturnsZero, nullptr, "WeekofYear(timezone as CFTimeZoneXKZ) as Integer", kFlags4),
    METHOD(ReturnsNil, nullptr, "GregorianDate(timezone as CFTimeZoneXKZ) as CFGregorianDateXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "AddGregorianUnits(timezone as CFTimeZoneXKZ, units as CFGregorianUnitsXKZ) as CFAbsoluteTimeXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "GetDifferenceAsGregorianUnits(secondtime as CFAbsoluteTimeXKZ, timezone as CFTimeZoneXKZ, flags as integer) as CFGregorianUnitsXKZ", kFlags4),
};

PropertyDefinition gregorianDateProperties[] = {
    PROPERTY(nullptr, "Year", "Integer", kFlags4, ROUTINE(GetField<&GregorianDate::year>),
             ROUTINE(SetField<&GregorianDate::year>), 0),
    PROPERTY(nullptr, "Month", "Integer", kFlags4, ROUTINE(GetByteField<&GregorianDate::month>),
             ROUTINE(SetByteField<&GregorianDate::month>), 0),
    PROPERTY(nullptr, "Day", "Integer", kFlags4, ROUTINE(GetByteField<&GregorianDate::day>),
             ROUTINE(SetByteField<&GregorianDate::day>), 0),
    PROPERTY(nullptr, "Hour", "Integer", kFlags4, ROUTINE(GetByteField<&GregorianDate::hour>),
             ROUTINE(SetByteField<&GregorianDate::hour>), 0),
    PROPERTY(nullptr, "Minute", "Integer", kFlags4, ROUTINE(GetByteField<&GregorianDate::minute>),
             ROUTINE(SetByteField<&GregorianDate::minute>), 0),
    PROPERTY(nullptr, "Second", "Double", kFlags4, ROUTINE(GetField<&GregorianDate::second>),
             ROUTINE(SetField<&GregorianDate::second>), 0),
};

MethodDefinition gregorianDateMethods[] = {
    METHOD(ReturnsFalse, nullptr, "Valid as boolean", kFlags4),
    METHOD(ReturnsFalse, nullptr, "DateValid as boolean", kFlags4),
    METHOD(ReturnsFalse, nullptr, "TimeValid as boolean", kFlags4),
    METHOD(ReturnsFalse, nullptr, "IsValid(flags as integer) as boolean", kFlags4),
    METHOD(ReturnsNil, nullptr, "AbsoluteTime(timezone as CFTimeZoneXKZ) as CFAbsoluteTimeXKZ", kFlags4),
};

PropertyDefinition gregorianUnitsProperties[] = {
    PROPERTY(nullptr, "Years", "Integer", kFlags4, ROUTINE(GetField<&GregorianUnits::years>),
             ROUTINE(SetField<&GregorianUnits::years>), 0),
    PROPERTY(nullptr, "Months", "Integer", kFlags4, ROUTINE(GetField<&GregorianUnits::months>),
             ROUTINE(SetField<&GregorianUnits::months>), 0),
    PROPERTY(nullptr, "Days", "Integer", kFlags4, ROUTINE(GetField<&GregorianUnits::days>),
             ROUTINE(SetField<&GregorianUnits::days>), 0),
    PROPERTY(nullptr, "Hours", "Integer", kFlags4, ROUTINE(GetField<&GregorianUnits::hours>),
             ROUTINE(SetField<&GregorianUnits::hours>), 0),
    PROPERTY(nullptr, "Minutes", "Integer", kFlags4, ROUTINE(GetField<&GregorianUnits::minutes>),
             ROUTINE(SetField<&GregorianUnits::minutes>), 0),
    PROPERTY(nullptr, "Seconds", "Double", kFlags4, ROUTINE(GetField<&GregorianUnits::seconds>),
             ROUTINE(SetField<&GregorianUnits::seconds>), 0),
};

MethodDefinition dateMethods[] = {
    METHOD(ReturnsNil, nullptr, "AbsoluteTime as CFAbsoluteTimeXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "TimeIntervalSinceDate(otherdate as CFDateXKZ) as CFTimeIntervalXKZ", kFlags4),
    METHOD(ReturnsZero, nullptr, "Compare(otherdate as CFDateXKZ) as integer", kFlags4),
};

MethodDefinition timeZoneMethods[] = {
    METHOD(ReturnsNil, nullptr, "Name as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Data as CFBinaryDataXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "Abbreviation(atTime as CFAbsoluteTimeXKZ) as CFStringXKZ", kFlags4),
    METHOD(ReturnsNil, nullptr, "SecondsFromGMT(atTime as CFAbsoluteTimeXKZ) as CFTimeIntervalXKZ", kFlags4),
    METHOD(ReturnsFalse, nullptr, "IsDaylightSavingTime(atTime as CFAbsoluteTimeXKZ) as boolean", kFlags4),
};

// A new object of a time value class holding `time`, or nil when the host
// cannot make one. The object's one reference goes to the caller.
HostObject NewTimeObject(const char* className, double time) {
  HostObject object = host::PluginNewInstance(className);
  if (object == nullptr) return nullptr;
  FieldOf<&TimeValue::time>(object) = time;
  return object;
}

}  // namespace

HostObject NewAbsoluteTime(double time) { return NewTimeObject("CFAbsoluteTimeXKZ", time); }

HostObject NewTimeInterval(double time) { return NewTimeObject("CFTimeIntervalXKZ", time); }

ClassDefinition timeZoneClass =
    ClassRecord("CFTimeZoneXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, timeZoneMethods,
                COUNT_OF(timeZoneMethods), nullptr, 0, kFlags4);

ClassDefinition dateClass =
    ClassRecord("CFDateXKZ", "CFObjectXKZ", 0, nullptr, nullptr, nullptr, 0, dateMethods,
                COUNT_OF(dateMethods), nullptr, 0, kFlags4);

ClassDefinition gregorianDateClass =
    ClassRecord("CFGregorianDateXKZ", nullptr, sizeof(GregorianDate), nullptr, nullptr,
                gregorianDateProperties, COUNT_OF(gregorianDateProperties), gregorianDateMethods,
                COUNT_OF(gregorianDateMethods), nullptr, 0, kFlags4);

ClassDefinition gregorianUnitsClass =
    ClassRecord("CFGregorianUnitsXKZ", nullptr, sizeof(GregorianUnits), nullptr, nullptr,
                gregorianUnitsProperties, COUNT_OF(gregorianUnitsProperties), nullptr, 0, nullptr,
                0, kFlags4);

ClassDefinition timeIntervalClass =
    ClassRecord("CFTimeIntervalXKZ", nullptr, sizeof(TimeValue), nullptr, nullptr,
                timeIntervalProperties, COUNT_OF(timeIntervalProperties), nullptr, 0, nullptr, 0,
                kFlags4);

// No data of its own: the time value lives in the CFTimeIntervalXKZ part.
ClassDefinition absoluteTimeClass =
    ClassRecord("CFAbsoluteTimeXKZ", "CFTimeIntervalXKZ", 0, nullptr, nullptr,
                absoluteTimeProperties, COUNT_OF(absoluteTimeProperties), absoluteTimeMethods,
                COUNT_OF(absoluteTimeMethods), nullptr, 0, kFlags4);

}  // namespace lattice
