// Placeholder bodies so the tree links while the devices are written. Each helper deletes the
// stub of the device it writes.
#include "pc/bios_video.h"
#include "pc/cga_memory.h"
#include "pc/fonts.h"
#include "pc/planar_memory.h"

namespace pc {

CgaMemory::CgaMemory(Machine& machine) : machine_(machine) {}
PlanarMemory::PlanarMemory(Machine& machine) : machine_(machine) {}
BiosVideo::BiosVideo(Machine& machine) : machine_(machine) {}
Fonts::Fonts(Machine&) {}

}  // namespace pc
