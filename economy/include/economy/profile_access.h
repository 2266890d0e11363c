#pragma once
// Lets GameManager's name, owned cues and gold read and write the profile.

/// Registers the profile with GameManager; call once at start-up, after the
/// store is configured.
void ConnectProfileToGameManager();
