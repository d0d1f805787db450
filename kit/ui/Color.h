#pragma once

#include <QColor>

namespace kit::ui {

// A colour with components as fractions from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;

    static Color colorWithRed(double red, double green, double blue, double alpha) { return {red, green, blue, alpha}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color clearColor() { return {0, 0, 0, 0}; }
    // The accent of system controls (links, buttons of dialogs, the chosen tab).
    static Color systemBlueColor() { return {0, 122 / 255.0, 1, 1}; }
    static Color systemGrayColor() { return {142 / 255.0, 142 / 255.0, 147 / 255.0, 1}; }

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    static Color fromQColor(const QColor& c) { return {c.redF(), c.greenF(), c.blueF(), c.alphaF()}; }

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace kit::ui
