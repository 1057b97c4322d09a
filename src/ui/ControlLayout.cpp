/*
 * Gives each control kind's type name for the guidance line.
 */
#include "ui/ControlLayout.h"

std::string_view TypeName(ControlKind kind) {
    switch (kind) {
        case ControlKind::TextBox:
            return "TextBox";
        case ControlKind::CommandButton:
            return "CommandButton";
        case ControlKind::Label:
            return "Label";
    }
    // Reached only by a value outside the three kinds; it gives an empty name.
    return {};
}
