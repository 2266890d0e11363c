/*
 * Empties the IOManager's store, which also holds the local ads mode.
 */
#include "economy/clear_player_prefs.h"

#include "core/io_manager.h"

void ClearPlayerPrefs::clear() { IOManager::Instance().DeleteAll(); }
