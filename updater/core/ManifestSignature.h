// The manifest's signature: a build may carry an Ed25519 public key, and then takes a
// manifest only with a detached signature of its exact bytes made by the matching key.
// An update over plain http could otherwise be replaced by anyone on the way.
#pragma once

#include <string>
#include <string_view>

namespace updater {

// The public key this build was made with (64 hex digits), or empty: no signature
// is asked for.
std::string BuiltInManifestKey();

// The 64 signature bytes from a ".sig" file: the raw bytes, or the same as 128 hex
// digits or as base64 (blanks and line ends around it allowed). Empty when it is none.
std::string ParseSignature(std::string_view file);

// True when signature (a ".sig" file's content) is a valid Ed25519 signature of message
// by publicKeyHex (64 hex digits). False for anything malformed.
bool VerifyManifestSignature(std::string_view message, std::string_view signature,
                             std::string_view publicKeyHex);

}  // namespace updater
