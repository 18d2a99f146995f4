/*
 * Finds a font file for Chinese text. Find tries, in order, the file named by TOVAK_FONT, the
 * preferred family through fontconfig, the known path, and then a font matched for zh-cn. Match
 * does the fontconfig query and checks the answer, since fontconfig may substitute another font.
 * If fontconfig cannot start, only the known path is left to try. When everything fails, Find
 * returns an empty file with the reason in error.
 */
#include "engine/platform/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The error_code overload reports a missing or unreadable path as false instead of throwing.
bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// A font that fontconfig matches for the pattern and that actually has the character 中
// (fontconfig always answers with something, often a Latin-only fallback).
bool Match(FcConfig* config, FcPattern* pattern, bool requireFamily, FontLocation& out) {
  // fontconfig expects both substitutions before FcFontMatch; without them the result may not be
  // correct.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  bool ok = false;
  if (match && result == FcResultMatch) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcCharSet* chars = nullptr;
    int index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetCharSet(match, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 0x4E2D)) {
      FcPatternGetString(match, FC_FAMILY, 0, &family);
      const std::string fam = family ? reinterpret_cast<const char*>(family) : "";
      if (!requireFamily || fam == FontLocator::kFamily) {
        // file and family point into match, so they are copied before it is destroyed below.
        out.file = reinterpret_cast<const char*>(file);
        out.faceIndex = index;
        out.family = fam;
        ok = IsFile(out.file);
      }
    }
  }
  if (match) FcPatternDestroy(match);
  return ok;
}

}  // namespace

FontLocation FontLocator::Find() {
  FontLocation loc;
  if (const char* env = std::getenv("TOVAK_FONT"); env && *env) {
    if (IsFile(env)) {
      loc.file = env;
      loc.family = "TOVAK_FONT";
      return loc;
    }
    Log::Warning(Str("TOVAK_FONT=", env, " is not a file; looking for ", kFamily));
  }
  if (FcInit()) {
    FcConfig* config = FcConfigGetCurrent();
    FcPattern* byFamily = FcPatternCreate();
    FcPatternAddString(byFamily, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
    bool found = Match(config, byFamily, true, loc);
    FcPatternDestroy(byFamily);
    if (found) return loc;
    if (IsFile(kKnownPath)) {
      loc.file = kKnownPath;
      loc.faceIndex = 0;
      loc.family = kFamily;
      return loc;
    }
    FcPattern* byLang = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(byLang, FC_LANG, langs);
    // The pattern holds its own copy of the set, so the original can go now.
    FcLangSetDestroy(langs);
    found = Match(config, byLang, false, loc);
    FcPatternDestroy(byLang);
    if (found) {
      Log::Warning(Str(kFamily, " is not installed; drawing text with ", loc.family, " (", loc.file.string(), ")"));
      return loc;
    }
  } else if (IsFile(kKnownPath)) {
    loc.file = kKnownPath;
    loc.family = kFamily;
    return loc;
  }
  // A rejected match may have left a file and family in loc; clearing them keeps the file empty on
  // failure, which FontLibrary::Open tests.
  loc = FontLocation{};
  loc.error = Str("no font with Chinese characters found: install the Debian package fonts-wqy-microhei (", kKnownPath,
                  ") or set TOVAK_FONT to a .ttf/.ttc file");
  return loc;
}

}  // namespace engine
