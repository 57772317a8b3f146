#pragma once
// The entry points of the driver's URL-redirection module, found by name. GK_GetURLW answers the
// address for a category (the whole int) and a model name, with an optional additional text
// (null for none): the length of the address in UTF-16 units, 0 or less for none; *ppszUrl then
// points at the module's own zero-terminated text, which GK_freeW releases.
extern "C" {
using PFN_GK_GetURLW = int(int iCategory, const char16_t* pszModel, const char16_t* pszAdditional, char16_t** ppszUrl);
using PFN_GK_freeW = void(char16_t* pszUrl);
}
