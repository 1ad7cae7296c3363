// The sealing one generation asks for. The programs seal with the build's chosen key
// (CBuiltInKeySealer); tests hand in their own.
#pragma once

#include "activation/sealing.h"

class CDocumentSealer {
 public:
  virtual ~CDocumentSealer() = default;
  // Seals documentText (zero-terminated) into sealedText; leaves the empty text when
  // nothing was sealed.
  virtual void Seal(const char* documentText, char (&sealedText)[kSealedTextSize]) = 0;
};

class CBuiltInKeySealer : public CDocumentSealer {
 public:
  void Seal(const char* documentText, char (&sealedText)[kSealedTextSize]) override {
    SealDocument(documentText, sealedText);
  }
};
