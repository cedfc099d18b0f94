#pragma once
// A built program's manifest, read through Windows' own activation-context calls.
#include "UniqueHandle.h"

#include <string>

using UniqueActivationContext = UniqueHandle<InvalidIsEmpty<&ReleaseActCtx>>;

// The activation context of the manifest in the file's resources; empty when Windows cannot
// read one there.
inline UniqueActivationContext ManifestOf(const std::wstring& file)
{
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = file.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    return UniqueActivationContext(CreateActCtxW(&request));
}
