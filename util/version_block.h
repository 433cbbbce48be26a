#pragma once

// The version block the build embeds in the section ".cesurix_version" (generated from
// version_block.cpp.in). Entries follow each other to the end of the section, each a key
// length and a value length (16 bits, little-endian), then the key and the value bytes:
//   "VarFileInfo\Translation"                four bytes: language, code page (16 bits each)
//   "StringFileInfo\LLLLCCCC\<name>"         the text of <name>, e.g. FileVersion

inline constexpr const char* kVersionSectionName = ".cesurix_version";

/// The embedded block. Referring to it keeps the block in every executable that reads it.
const unsigned char* versionBlockAnchor();
