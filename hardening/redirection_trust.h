// What an elevated run trusts of the links in the paths it opens.
#pragma once

// True when the process token is elevated, belongs to LocalSystem, or holds the
// Administrators group unfiltered (a system without UAC). False when it cannot be told.
bool IsElevatedProcess();

// For an elevated process, where Windows has the redirection trust policy (RedirectionGuard):
// from now on the process follows no junction that a non-administrator made. Elsewhere,
// and for a process that is not elevated, nothing changes. Call it first thing in the
// entry point, before any file is opened.
void TrustOnlyAdministratorsRedirections();
