#pragma once

// The current user's permission flags, as the host's package answers them for the session:
// true means the operation is denied.
struct Permissoes
{
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    // Runs the permission select on "Data_Base"; a null counts as allowed.
    static Permissoes le();
};
