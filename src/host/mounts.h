// Mounted optical-disc file systems: where a game disc can be.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Mount points of the iso9660 and udf file systems of a mount table in /proc/mounts form,
// sorted by name.
std::vector<std::string> HOSTdiscMountPointsFrom(std::string_view mountTable);
// The same for the running system.
std::vector<std::string> HOSTdiscMountPoints();
