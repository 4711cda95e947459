// Census: the routines behind the SystemInformationXKZ module. Each asks
// Windows afresh on every call (through the table of platform/windows_api.h)
// and returns a new host value that the host owns afterwards.
#pragma once
#include <cstdint>

#include "frame/host_types.h"

// Operating system name, and name with service pack text and build number.
HostString OSName();
HostString OSVersionString();

// Sizes in bytes.
double PhysicalRAM();
double AvailableRAM();
double LogicalRAM();

HostString Username();
HostString Computername();
HostString SystemFont();
int32_t ProcessorCount();

// The first network adapter's hardware address: its bytes, and as
// "00:1A:2B:3C:4D:5E" when it has six.
HostString MACAddress();
HostString MACAddressString();
