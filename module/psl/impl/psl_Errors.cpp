/*
 * Builds the refusal texts for locked, invalid, restricted or empty parts and assemblies. Each
 * function hands one literal to atr_translate and returns the result by value, so callers share no
 * state and may call in any order. Adjacent literals are joined before the call: a message breaks
 * only where "\n" stands, not where the source line ends.
 */
#include "psl/impl/psl_Errors.h"

#include "app/atr/atr_Translate.h"

atr_String psl_Errors::PartIsLocked() {
    return atr_translate(
        "The selected part is locked. Geometric or datum features cannot be edited, deleted or added.\n\n"
        "Use \"Part->Unlock\" in the Part module to unlock the part.");
}

// Here the break falls inside the quoted menu entry, between "Ignore" and "Invalidity".
atr_String psl_Errors::PartIsInvalid() {
    return atr_translate(
        "The current part contains invalid geometry and cannot be\nchanged.\n\n"
        "Try using \"Tools->Geometry Repair...\" in the Part module.\n"
        "If that fails, the final option would be to select   \"Ignore\nInvalidity\" on the part in the Model Tree.");
}

// Gives the same advice as PartIsInvalid but as a separate literal with its own line breaks, so a
// change of wording must be made in both.
atr_String psl_Errors::InstanceIsInvalid() {
    return atr_translate(
        "At least one of the selected instances contains invalid geometry\nand cannot be changed.\n\n"
        "Try using \"Tools->Geometry Repair...\" in the Part module.\n"
        "If that fails, the final option would be to select \"Ignore Invalidity\"\n"
        "on the instance(s) or the associated part(s) in the Model Tree.");
}

// Speaks of the current part, through any of its instances; the next two speak of the assembly's
// instances, all of them or some of the selected ones.
atr_String psl_Errors::PartHasInitialStateField() {
    return atr_translate(
        "One or more instances of the current part are associated with\n"
        "an Initial State Predefined Field. The geometry or mesh of such\n"
        "parts cannot be modified.  Suppress or delete the the Initial\n"
        "State Predefined Field to remove this restriction.");
}

atr_String psl_Errors::AllInstancesHaveInitialStateField() {
    return atr_translate(
        "All the instances in the assembly are associated with an\n"
        "Initial State Predefined Field. The geometry or mesh of such\n"
        "instances cannot be modified. Suppress or delete the Initial\n"
        "State Predefined Field to remove this restriction.");
}

atr_String psl_Errors::SomeInstancesHaveInitialStateField() {
    return atr_translate(
        "Some of the selected instances are associated with an\n"
        "Initial State Predefined Field. The geometry or mesh of\n"
        "such instances cannot be modified. Suppress or delete the\n"
        "Initial State Predefined Field to remove this restriction.");
}

// Unlike the three before it, this one refuses a change of position, not of geometry or mesh.
atr_String psl_Errors::MoveInstancesWithInitialStateField() {
    return atr_translate(
        "Some of the selected instances are associated with an\n"
        "Initial State Predefined Field. These instances cannot be\n"
        "moved from their current position.  Suppress or delete the\n"
        "Initial State Predefined Field to remove this restriction.");
}

atr_String psl_Errors::AssemblyIsEmpty() {
    return atr_translate(
        "The assembly does not contain any part instances.\n\n"
        "You must instance at least one part into the\nassembly before you can access this function.");
}

atr_String psl_Errors::AssemblyIsLocked() {
    // Translated on first use and kept: the text is shown often and never changes in a run.
    static const atr_String text = atr_translate("The assembly is locked.\nUnlock the assembly before editing.");
    // Returns a copy of the kept text. A change of language after the first call would not show
    // here, while the other functions translate at each call.
    return text;
}
