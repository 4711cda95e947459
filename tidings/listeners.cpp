// The four listener classes. On Windows nothing can be listened to: every
// Listen stores -1 in Lasterror, Available stays false, and no event is ever
// raised. The properties are plain storage in the instance.
#include "frame/stubs.h"
#include "tidings.h"

namespace {

// Each listener class finds its data through its own record, so the routines
// below are instantiated once per class.
template <ClassDefinition& Class>
CarbonListenerData* ListenerData(HostObject object) {
  // The class record and the object must belong together: Class has to be the record the object
  // was created from. The result points straight into the instance, so a write through it is a
  // write to the property's storage. The tests fix this layout, with lasterror at byte 12 and the
  // four mouse Singles at 28, 32, 36 and 40.
  return InstanceData<CarbonListenerData>(Class, object);
}

// Only lasterror is written here. The other fields are expected to start as zero bytes before the
// constructor runs, since a new listener must read Tablet as false, both tablet references as nil,
// and MouseX and EventCount as 0.
template <ClassDefinition& Class>
void ConstructListener(HostObject object) {
  ListenerData<Class>(object)->lasterror = -1;
}

// Serves the two classes whose Listen takes no arguments and whose data is CarbonListenerData, the
// monitor and the application events. Lasterror can be assigned by the program, so the -1 is
// stored again on each call: after Lasterror = 0, a Listen makes it read -1 once more.
template <ClassDefinition& Class>
void Listen(HostObject object) {
  ListenerData<Class>(object)->lasterror = -1;
}

// The tablet fields hold one reference each (the host's field setter took
// it); nothing else gives them back.
template <ClassDefinition& Class>
void DestroyListener(HostObject object) {
  // Each field that holds a reference needs its own release below. A further object field added to
  // CarbonListenerData without one would stay locked after its listener is gone, and the fixture's
  // live count at the end of a test would show it.
  CarbonListenerData* data = ListenerData<Class>(object);
  // The field's address is passed, not its value, so that the field can be cleared as well as
  // given back. A listener that was never assigned a tablet record comes here with nil, which has
  // to be accepted.
  ReleaseHeld(&data->tabletPoint);
  ReleaseHeld(&data->tabletProximity);
}

// Single properties: the 4 bytes at the field's fixed offset, unconverted.
// The param word holds the same offset and is not used.
template <ClassDefinition& Class, float CarbonListenerData::*Field>
float GetSingle(HostObject object, uint32_t) {
  // Field is fixed at compile time, so each property has its own instantiation and the offset is
  // part of the routine. Changing only the param of a row would not move the read; the member
  // named in the row decides it.
  return ListenerData<Class>(object)->*Field;
}

// The value is a 4-byte float by the time it gets here, so an assigned 0.1 is kept as the float
// nearest to 0.1 and reads back as that, not as the 8-byte number.
template <ClassDefinition& Class, float CarbonListenerData::*Field>
void SetSingle(HostObject object, uint32_t, float value) {
  // Exactly four bytes change. Storing MouseX fills bytes 28 to 31 and leaves MouseY, which begins
  // at 32, as it was. Lasterror is not touched either.
  ListenerData<Class>(object)->*Field = value;
}

// A Single field of the class at hand, through its own pair of routines; the
// param word holds the field's offset.
#define SINGLE_FIELD(propName, member)                                  \
  PropertyDefinition {                                                  \
    .name = (propName), .type = "Single",                               \
    .getter = ROUTINE((GetSingle<Class, &CarbonListenerData::member>)), \
    .setter = ROUTINE((SetSingle<Class, &CarbonListenerData::member>)), \
    .param = offsetof(CarbonListenerData, member)                       \
  }

// The same fourteen rows for each 64-byte listener class, each class with
// its own Single routines.
template <ClassDefinition& Class>
PropertyDefinition listenerProperties[] = {
    InGroup("Status", FIELD("Lasterror", "Integer", CarbonListenerData, lasterror)),
    InGroup("Status", READ_ONLY_FIELD("Available", "Boolean", CarbonListenerData, available)),
    InGroup("Tablet", FIELD("Tablet", "Boolean", CarbonListenerData, tablet)),
    InGroup("Tablet", FIELD("TabletPoint", "CarbonEventsTabletPointXKZ", CarbonListenerData, tabletPoint)),
    InGroup("Tablet", FIELD("TabletProximity", "CarbonEventsTabletProximityXKZ", CarbonListenerData, tabletProximity)),
    InGroup("Mouse", SINGLE_FIELD("MouseX", mouseX)),
    InGroup("Mouse", SINGLE_FIELD("MouseY", mouseY)),
    InGroup("Mouse", SINGLE_FIELD("MouseDeltaX", mouseDeltaX)),
    InGroup("Mouse", SINGLE_FIELD("MouseDeltaY", mouseDeltaY)),
    InGroup("Mouse", FIELD("MouseModifierKeys", "Integer", CarbonListenerData, mouseModifierKeys)),
    InGroup("Mouse", FIELD("MouseButton", "Integer", CarbonListenerData, mouseButton)),
    InGroup("Mouse", FIELD("MouseClickCount", "Integer", CarbonListenerData, mouseClickCount)),
    InGroup("Mouse", FIELD("MouseChord", "Integer", CarbonListenerData, mouseChord)),
    InGroup("Mouse", FIELD("EventCount", "Integer", CarbonListenerData, eventCount)),
};

#undef SINGLE_FIELD

// --- CarbonMonitorEventsXKZ

MethodDefinition monitorMethods[] = {
    METHOD("Listen", Listen<monitorEventsClass>),
};

// These nine declarations come again word for word in the application table, and the five mouse
// ones in the windows table too. The tables share no text, so a changed signature has to be edited
// in each of them to keep the classes alike.
EventDefinition monitorEvents[] = {
    EVENT("KeyboardRawKeyDown(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyRepeat(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyUp(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyModifiersChanged(modifierkeys as integer) as boolean"),
    EVENT("MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean"),
    EVENT("MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean"),
};

// --- CarbonApplicationEventsXKZ

MethodDefinition applicationMethods[] = {
    METHOD("Listen", Listen<applicationEventsClass>),
    METHOD("CreateTypeStringWithOSType(ostype as string) as CFStringXKZ", ReturnsNil),
};

// Parameter types are named only inside the strings, so the compiler does not check them. The
// service events name CarbonEventsScrapXKZ, which records.cpp registers under that very name;
// renaming the class there means editing these rows as well.
EventDefinition applicationEvents[] = {
    EVENT("ApplicationActived"),
    EVENT("ApplicationDeactived"),
    EVENT("ApplicationLaunched(ProcessSerial as memoryblock)"),
    EVENT("ApplicationTerminated(ProcessSerial as memoryblock)"),
    EVENT("ApplicationSwitched(ProcessSerial as memoryblock)"),
    EVENT("VolumeMounted(VolumeRefNum as integer)"),
    EVENT("VolumeUnmounted(VolumeRefNum as integer)"),
    EVENT("ServiceCopy(Scrap as CarbonEventsScrapXKZ) as boolean"),
    EVENT("ServicePaste(Scrap as CarbonEventsScrapXKZ) as boolean"),
    EVENT("ServiceGetTypes(copytypes as CFMutableArrayXKZ, pastetypes as CFMutableArrayXKZ) as boolean"),
    EVENT("ServicePerform(Scrap as CarbonEventsScrapXKZ, MessageName as CFStringXKZ, UserData as CFStringXKZ) as boolean"),
    EVENT("MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean"),
    EVENT("HotKeyPressed(signature as integer, id as integer)"),
    EVENT("HotKeyReleased(signature as integer, id as integer)"),
    EVENT("ApplicationGetDockTileMenu as integer"),
    EVENT("ProcessCommand(AttributeFlags as integer, CommandId as integer, Handle as integer, Index as integer) as boolean"),
    EVENT("KeyboardRawKeyDown(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyRepeat(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyUp(maccharcode as integer, keycode as integer, modifiers as integer, keyboardtype as integer) as boolean"),
    EVENT("KeyboardRawKeyModifiersChanged(modifierkeys as integer) as boolean"),
    EVENT("ApplicationHidden"),
    EVENT("ApplicationShown"),
    EVENT("ApplicationSystemUIModeChanged(SystemUIMode as integer)"),
    EVENT("MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean"),
    EVENT("MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MenuPopulate(MenuHandle as integer)"),
    EVENT("ApplicationQuit"),
};

// --- CarbonWindowsEventsXKZ

// The window is neither read nor retained; the handle is not read.
void ListenOnWindow(HostObject object, HostWindow) {
  // As the parameter is ignored, a nil window gives the same -1 as a real one. The tests pass
  // both, and check that the window's reference count is the same afterwards.
  ListenerData<windowsEventsClass>(object)->lasterror = -1;
}

// Any integer is accepted and none is checked for being a window: 0x1234 and 0 both end in the
// same -1.
void ListenOnWindowsHandle(HostObject object, int32_t) {
  ListenerData<windowsEventsClass>(object)->lasterror = -1;
}

// This class has no Listen without arguments, so the Listen template is not used for it. The tests
// call these methods by their full declaration text, parameter names included, so a change of
// wording here has to be made there too.
MethodDefinition windowsMethods[] = {
    METHOD("Listen(win as window)", ListenOnWindow),
    METHOD("ListenOnWindowsHandle(windowHandle as integer)", ListenOnWindowsHandle),
};

// The three rectangles of WindowBoundsChanging are declared as plain object, so the declaration
// does not tell a program which class to expect.
EventDefinition windowsEvents[] = {
    EVENT("WindowToolbarButtonClicked as boolean"),
    EVENT("WindowBoundsChanging(original as object, previous as object, current as object, flags as integer)"),
    EVENT("MouseWheelMoved(modifierKeys as integer, axis as integer, delta as integer) as boolean"),
    EVENT("WindowExpand"),
    EVENT("WindowExpandAll"),
    EVENT("WindowClose"),
    EVENT("WindowCloseAll"),
    EVENT("WindowZoom"),
    EVENT("WindowZoomAll"),
    EVENT("WindowCollapse"),
    EVENT("WindowCollapseAll"),
    EVENT("WindowShowing"),
    EVENT("WindowHiding"),
    EVENT("WindowShown"),
    EVENT("WindowHidden"),
    EVENT("WindowCollapsing"),
    EVENT("WindowCollapsed"),
    EVENT("WindowExpanding"),
    EVENT("WindowExpanded"),
    EVENT("WindowZoomed"),
    EVENT("MouseDown(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseUp(x as single, y as single, modifierKeys as integer, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("MouseMoved(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single) as boolean"),
    EVENT("MouseDragged(x as single, y as single, modifierKeys as integer, deltax as single, deltay as single, button as integer, clickcount as integer, MouseChord as integer) as boolean"),
    EVENT("WindowTransitionStarted(TransitionAction as integer, TransactionEffect as integer)"),
    EVENT("WindowTransitionCompleted(TransitionAction as integer, TransactionEffect as integer)"),
    EVENT("WindowRestoreFromDock as boolean"),
};

// --- CarbonSystemEventsXKZ

CarbonStatusData* StatusData(HostObject object) {
  // CarbonStatusData is a different layout from CarbonListenerData: its lasterror lies at byte 0,
  // not 12. ListenerData must therefore not be used on a system events object. One class uses this
  // accessor, so it names the record directly and is no template.
  return InstanceData<CarbonStatusData>(systemEventsClass, object);
}

// Available is not set here; like the listeners' fields it relies on the instance starting as
// zeros to read false.
void ConstructSystemEvents(HostObject object) { StatusData(object)->lasterror = -1; }

// Does for CarbonStatusData what the Listen template does for the larger layout, and likewise
// overwrites whatever the program had assigned.
void ListenSystemEvents(HostObject object) { StatusData(object)->lasterror = -1; }

// The same two rows open the listeners' property table, but the field macros take their offsets
// from the struct they are given, so the rows have to be written again for this layout. Lasterror
// can be assigned, Available cannot.
PropertyDefinition systemProperties[] = {
    InGroup("Status", FIELD("Lasterror", "Integer", CarbonStatusData, lasterror)),
    InGroup("Status", READ_ONLY_FIELD("Available", "Boolean", CarbonStatusData, available)),
};

MethodDefinition systemMethods[] = {
    METHOD("Listen", ListenSystemEvents),
};

// None of these events takes a parameter or returns a value, so the bare name is the whole
// declaration.
EventDefinition systemEvents[] = {
    EVENT("TimeDateChanged"),
    EVENT("UserSessionActivated"),
    EVENT("UserSessionDeactivated"),
};

}  // namespace

// The record names itself in its constructor, destructor and property table, and those
// instantiations find the instance data through it. When this block is copied for another class,
// each template argument has to change with it; one left behind would look up the data under the
// wrong class.
ClassDefinition monitorEventsClass{
    .name = "CarbonMonitorEventsXKZ",
    .dataSize = sizeof(CarbonListenerData),
    .constructor = ROUTINE(ConstructListener<monitorEventsClass>),
    .destructor = ROUTINE(DestroyListener<monitorEventsClass>),
    PROPERTY_LIST(listenerProperties<monitorEventsClass>),
    METHOD_LIST(monitorMethods),
    EVENT_LIST(monitorEvents),
};

// Shares its data layout and property rows with the monitor class and differs in its methods and
// events. CreateTypeStringWithOSType goes to a common stub, so it gives nil for any ostype.
ClassDefinition applicationEventsClass{
    .name = "CarbonApplicationEventsXKZ",
    .dataSize = sizeof(CarbonListenerData),
    .constructor = ROUTINE(ConstructListener<applicationEventsClass>),
    .destructor = ROUTINE(DestroyListener<applicationEventsClass>),
    PROPERTY_LIST(listenerProperties<applicationEventsClass>),
    METHOD_LIST(applicationMethods),
    EVENT_LIST(applicationEvents),
};

// Construction and destruction are the shared templates; just the two listening methods are
// written for this class alone, because they take arguments.
ClassDefinition windowsEventsClass{
    .name = "CarbonWindowsEventsXKZ",
    .dataSize = sizeof(CarbonListenerData),
    .constructor = ROUTINE(ConstructListener<windowsEventsClass>),
    .destructor = ROUTINE(DestroyListener<windowsEventsClass>),
    PROPERTY_LIST(listenerProperties<windowsEventsClass>),
    METHOD_LIST(windowsMethods),
    EVENT_LIST(windowsEvents),
};

// The destructor does nothing because the data exposes only an integer and a boolean. If a field
// holding a reference is added, it needs a real destructor such as DestroyListener.
ClassDefinition systemEventsClass{
    .name = "CarbonSystemEventsXKZ",
    .dataSize = sizeof(CarbonStatusData),
    .constructor = ROUTINE(ConstructSystemEvents),
    .destructor = ROUTINE(DoesNothing),
    PROPERTY_LIST(systemProperties),
    METHOD_LIST(systemMethods),
    EVENT_LIST(systemEvents),
};
