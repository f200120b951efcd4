#pragma once

// The suite's common library in one include: command line, single-instance guard, text, file and
// shell helpers, game-folder search, server display names and the programs' own keys. The folder dialog lives apart, in
// common/ui/folder_dialog.h, as the only part that needs widgets.

#include "common/already_running.h"
#include "common/command_line.h"
#include "common/file_and_shell.h"
#include "common/folder_dialog_interface.h"
#include "common/game_folder.h"
#include "common/program_keys.h"
#include "common/server_names.h"
#include "common/text_helpers.h"
