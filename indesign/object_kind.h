#pragma once

#include <cstdint>

#include "indesign/automation.h"

// What kind of InDesign object an automation object is, and the text frame and page that hold
// a piece of text. Nothing here keeps state between calls.

/// The slot of the first identifier of ObjectKindTable that the object answers, -1 for none
/// or for null. A text range (kind 1) holding no character is replaced by its first insertion
/// point (kind 12), one holding one character by that character (kind 4). Host errors pass.
/// `answered`, when given, receives the object as the interface of its kind, which a caller
/// would otherwise query again; null for none and for a text range (kind 1, narrowed or not).
int32_t ObjectKind(ObjectRef& object, ObjectRef* answered = nullptr);
/// The kind of the object a variant holds, classified through a copy so that the variant's
/// object is never replaced. A variant without an object has the kind -1.
int32_t VariantKind(const Variant& value);
/// True for the kinds that are text: 1, 2, 3, 4, 5, 6, 9 and 12.
bool IsTextKind(int32_t kind);

/// The text frame holding a piece of text, or null. `kind` 0 or less: found out here.
/// Only the "parenttextframes" read is guarded; other host errors pass to the caller, and so
/// does the error of a character, insertion point or kind-3 text lying directly in a story.
ObjectRef FindTextFrame(ObjectRef object, int32_t kind);
/// The page on which a text frame (kind 7) or a piece of text lies, or null. Climbs through
/// frames anchored in text, tables and spreads (a spread of two or more pages gives its second
/// page). Throws AutomationError when anchored text has no frame; host errors pass.
ObjectRef FindPage(ObjectRef object, int32_t kind);

/// The object as the interface, or AutomationError "No such interface supported" when it does
/// not answer it (or is null).
ObjectRef queryInterface(const ObjectRef& object, const Guid& iid);
