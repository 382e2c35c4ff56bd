#pragma once
// Translation of user texts. A text may carry a translation context after "\@"
// ("H %s\@sketch horizontal dimension"): translation looks the whole key up in the catalogue
// (atr_SetTranslation), falls back to the key itself, and always drops the context.
// Substitution replaces, in the translated text:
//   %1 .. %9, %1$s, %2$d ...  by argument 1 .. 9;
//   %s, %d, %i, %u            by the next argument in order;
//   %%                        by %.
// Placeholders without an argument, and anything else after % (such as %NUMEXPECTED%), stay.

#include <initializer_list>

#include "app/atr/atr_String.h"

// The translation of a key, as an object that converts to atr_String.
class atr_translate {
public:
    explicit atr_translate(const char* key);
    explicit atr_translate(const atr_String& key);
    const atr_String& Result() const { return m_Result; }
    operator atr_String() const { return m_Result; }  // NOLINT

private:
    atr_String m_Result;
};

// Catalogue of translations (key with its context -> translated text without context).
void atr_SetTranslation(const char* key, const char* translated);
void atr_ClearTranslations();

// The key with its "\@" context removed (no lookup).
atr_String atr_StripContext(const char* key);

atr_String atr_TranslatedString(const char* key);
atr_String atr_SubstituteFormat(const atr_String& format, std::initializer_list<atr_String> args);
atr_String atr_SubstituteFormat(const atr_String& format, const atr_String& arg1);
atr_String atr_SubstituteFormat(const atr_String& format, const atr_String& arg1, const atr_String& arg2);
atr_String atr_TranslateFormat1(const char* format, const atr_String& arg1);
atr_String atr_TranslateFormat2(const char* format, const atr_String& arg1, const atr_String& arg2);
atr_String atr_TranslateFormatInt(const char* format, int value);
atr_String atr_TranslateFormatIntString(const char* format, int value, const atr_String& text);
