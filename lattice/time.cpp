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
    PROPERTY("Value", "Double", GetField<&TimeValue::time>, SetField<&TimeValue::time>, 4),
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
    PROPERTY("Year", "Integer", GetField<&GregorianDate::year>, SetField<&GregorianDate::year>, 4),
    PROPERTY("Month", "Integer", GetByteField<&GregorianDate::month>, SetByteField<&GregorianDate::month>, 4),
    PROPERTY("Day", "Integer", GetByteField<&GregorianDate::day>, SetByteField<&GregorianDate::day>, 4),
    PROPERTY("Hour", "Integer", GetByteField<&GregorianDate::hour>, SetByteField<&GregorianDate::hour>, 4),
    PROPERTY("Minute", "Integer", GetByteField<&GregorianDate::minute>, SetByteField<&GregorianDate::minute>, 4),
    PROPERTY("Second", "Double", GetField<&GregorianDate::second>, SetField<&GregorianDate::second>, 4),
};

MethodDefinition gregorianDateMethods[] = {
    METHOD("Valid as boolean", ReturnsFalse, 4),
    METHOD("DateValid as boolean", ReturnsFalse, 4),
    METHOD("TimeValid as boolean", ReturnsFalse, 4),
    METHOD("IsValid(flags as integer) as boolean", ReturnsFalse, 4),
    METHOD("AbsoluteTime(timezone as CFTimeZoneXKZ) as CFAbsoluteTimeXKZ", ReturnsNil, 4),
};

PropertyDefinition gregorianUnitsProperties[] = {
    PROPERTY("Years", "Integer", GetField<&GregorianUnits::years>, SetField<&GregorianUnits::years>, 4),
    PROPERTY("Months", "Integer", GetField<&GregorianUnits::months>, SetField<&GregorianUnits::months>, 4),
    PROPERTY("Days", "Integer", GetField<&GregorianUnits::days>, SetField<&GregorianUnits::days>, 4),
    PROPERTY("Hours", "Integer", GetField<&GregorianUnits::hours>, SetField<&GregorianUnits::hours>, 4),
    PROPERTY("Minutes", "Integer", GetField<&GregorianUnits::minutes>, SetField<&GregorianUnits::minutes>, 4),
    PROPERTY("Seconds", "Double", GetField<&GregorianUnits::seconds>, SetField<&GregorianUnits::seconds>, 4),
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
  FieldOf<&TimeValue::time>(object) = time;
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
