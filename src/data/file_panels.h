// The panels of the sample files and of the two transfer commands.
#pragma once

#include "screen/panels.h"

// Shown while a .SYX file is read or written.
extern const PanelDef syx_import_panel, syx_export_panel;
// Shown while a .SMP file is converted.
extern const PanelDef smp_conversion_panel;
// Shown while a sound file (WAV, AIFF, FLAC, ...) is read and converted.
extern const PanelDef sound_conversion_panel;
// The DIRECTORY dialog's report of a drive that cannot be read, or a list that cannot be made.
extern const PanelDef disk_error_panel;
// The MIDI transfer of Load and Save, its bar between COMPUTER and SAMPLER.
extern const PanelDef transfer_panel;
// A file that could not be read (Load; its name goes on LOAD_ERROR_NAME_ROW) or written (Save).
extern const PanelDef load_error_panel, write_error_panel;
constexpr int16_t LOAD_ERROR_NAME_ROW = 10;
constexpr int16_t LOAD_ERROR_REASON_ROW = 11;  // a reader's one-line reason, when it gave one
