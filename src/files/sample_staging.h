// Loads read into a copy of the sample: the sample in memory changes only when the whole file was
// good, so that a failed load leaves store and header exactly as they were.
#pragma once

#include <cstdint>

#include "sample/sample_store.h"
#include "screen/panels.h"

// Reads the file at `path` into the store that sample_store points at and into `header`; 1 when
// the file was read whole and well-formed.
using SampleReader = uint8_t (*)(const char* path, SampleHeader* header);

// Runs `read` on a StagedSample; on 1 it becomes the sample in memory. Takes no far memory.
uint8_t staged_load(const char* path, SampleReader read);
// An import of a foreign file: staged_load under `panel` (open while the file is read); on 1 the
// header gets the defaults.
uint8_t imported_load(const char* path, const PanelDef* panel, SampleReader read);
