#pragma once
// The numbers the card model, the pickers and the tools speak to the canvas
// with. They are the control's own values (object types, reserved handles,
// walk codes, event ids), kept as named constants so that no caller writes a
// bare number.
#include "platform/system/ColorRef.h"

#include <QString>

#include <cstdint>

namespace platform::canvas {

// Reserved handles: the current "object" can be one of these instead of a
// drawn object. Drawn objects get handles from kFirstObjectHandle up.
enum ReservedHandle : int {
    kNoHandle = 0,
    kWholeDrawing = 1,     // the whole drawing: select all, union bounds, print
    kSelection = 2,        // every selected object: puts apply to all, gets read the first
    kAttributeSet3 = 3,    // the same attribute set as handle 4
    kNewObjectAttributes = 4, // the attributes new objects take; DeleteObject(4) deletes the current object
    kResetHandle = 5,      // made current before walks, counts and hit tests; does nothing
    kLastReservedHandle = 10,
    kFirstObjectHandle = 11,
};

// Object types as GetObjectType reads them back.
enum ObjectType : int {
    kTypeUnrealised = 0,
    kTypeLine = 1,
    kTypeRectangle = 2,
    kTypeRoundedRectangle = 3,
    kTypeEllipse = 4,
    kTypePolyline = 5,
    kTypeFreehand = 8,
    kTypeOutlineRectangle = 9, // accepted on load, drawn as a rectangle
    kTypeText = 10,
    kTypePicture = 11,
    kTypeCurve = 14,           // a line through given points (an association's arrow)
    kTypeConnector = 21,
    kTypeOutlineEllipse30 = 30, // accepted on load, drawn as ellipses
    kTypeOutlineEllipse31 = 31,
    kTypeOutlineEllipse34 = 34,
};

// AddObject's type argument where it differs from the created type.
enum AddType : int {
    kAddPicture = 12, // creates a kTypePicture from the pending picture
};

// Drawing tools (SetDrawTool).
enum DrawTool : int {
    kToolNone = 0, kToolLine = 1, kToolRectangle = 2, kToolOval = 4,
    kToolFreehand = 8, kToolText = 10, kToolPointer = 11, kToolCurve = 14,
};
constexpr int kDrawOptionPolyline = 0x800; // tool 8 draws a polyline point by point

// WalkObjects codes.
enum WalkCode : int {
    kWalkNext = 0, kWalkNextSelected = 7, kWalkFirstSelected = 10,
    kWalkLastHit = 11, kWalkNoOp = 13, kWalkFirst = 14,
};

// CountObjects kinds.
enum CountKind : int {
    kCountAll = 1, kCountSelected = 2, kCountCurrent = 4, kCountAll5 = 5,
};

// Line, fill and line-end styles.
enum LineStyle : int { kLineSolid = 0, kLineDash = 1, kLineDot = 2, kLineDashDot = 3 };
enum FillStyle : int { kFillSolid = 0, kFillHollow = 1, kFillGradient = 9 };
enum LineEndStyle : int { kLineEndNone = 0, kLineEndArrow = 5 };
constexpr int kArrowEnd = 1; // end 1 of a line is its arrow end (the last point)

// Operations written to property 77.
enum ObjectOperation : int {
    kOpRealise = 1,        // realise the object and leave it the first selected
    kOpSendToBack = 2,     // send the selection to the back, keeping its order
    kOpBringForward = 5,   // bring the selection one step forward, as a block
};

// Flag word bits (property 84).
enum FlagBits : int {
    kFlagClickable = 0x1,  // a click raises ObjectClicked
    kFlagLocked = 0x2,     // cannot be selected or moved by mouse
    kFlagKept = 0x4,       // stored, no effect
};

// ObjectAtPoint results and flags.
enum HitResult : int { kHitNone = 0, kHitOutline = 1, kHitInside = 2 };
constexpr int kHitSelects = 0x4000; // the hit object becomes the only selection

// MoveSelection's usual flags.
constexpr int kMoveFlags = 4096;

// LoadObjects and SaveObjects modes and formats.
enum LoadMode : int { kLoadReplace = 0, kLoadInsert = 1, kLoadInsertSelected = 2 };
enum SaveMode : int { kSaveAll = 0, kSaveSelected = 2 };
enum Format : int {
    kFormatSniff = 0,      // load only: our drawing, else any picture QImageReader reads
    kFormatPng = 1,        // a raster of the saved objects
    kFormatDrawing = 10,   // our own drawing format
    kFormatJpeg = 14,      // the export picture
    kFormatPrint = 20,     // the print transfer: the same bytes as kFormatDrawing
};

// Output option bits (property 50).
enum OutputOptions : int {
    kOutputPrint = 43, kOutputTransparent = 0x10, kOutputIntoBytes = 0x200,
};

// Commands of RunCommand / QueryCommand.
constexpr int kCommandCopyForExport = 258;
constexpr int kQueryPaste = 119;

// Event ids as the control numbered them.
enum EventId : int {
    kEventClick = -600, kEventDblClick = -601, kEventKeyDown = -602,
    kEventMouseDown = -605, kEventMouseMove = -606, kEventMouseUp = -607,
    kEvent1 = 1, kEventObjectChanged = 2, kEventObjectClicked = 3,
    kEventFileDropped = 6, kEventDragBegin = 11, kEventDragEnd = 13,
};

// Kinds of ObjectChanged.
enum ChangeKind : int {
    kChangeClicked = 1, kChangeDrawn = 2, kChangeMovedOrSized = 3,
    kChangeOther = 4, kChangePoints = 6, kChangeReleased = 12,
};

// Event mask values.
constexpr int kEventMaskNone = 0;
constexpr int kEventMaskAll = -1;

// The event mask's bit for each event, defined here only. Callers only ever
// write 0 and -1; the bits let a canvas mute single events all the same.
// Events 8, 9, 10 and 12 are never raised and have no bit.
constexpr int eventMaskBit(int eventId)
{
    switch (eventId) {
    case kEventClick: return 0x1;
    case kEventDblClick: return 0x2;
    case kEventKeyDown: return 0x4;
    case kEventMouseDown: return 0x8;
    case kEventMouseMove: return 0x10;
    case kEventMouseUp: return 0x20;
    case kEvent1: return 0x40;
    case kEventObjectChanged: return 0x80;
    case kEventObjectClicked: return 0x100;
    case kEventFileDropped: return 0x200;
    case kEventDragBegin: return 0x400;
    case kEventDragEnd: return 0x800;
    default: return 0;
    }
}
constexpr bool eventEnabled(int mask, int eventId) { return (mask & eventMaskBit(eventId)) != 0; }

// The clipboard and drag-and-drop type carrying drawing bytes (format 10).
inline constexpr char kDrawingMimeType[] = "application/x-quillarbor-drawing";

// A rectangle in drawing units, edges inclusive of the control's convention:
// right and bottom are coordinates, not sizes. Negative values are allowed.
struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Bounds &) const = default;
};

// The arrow head at one end of a line.
struct LineEnd {
    int style = kLineEndNone;
    float length = 0;
    float width = 0;
    int option = 0;
    bool operator==(const LineEnd &) const = default;
};

// Everything an attribute put can set, and so everything the attribute set
// (handles 3 and 4) hands to new objects.
struct Attributes {
    COLORREF lineColor = 0;               // black
    float lineWidth = 1;
    int lineStyle = kLineSolid;
    COLORREF fillColor = 0xFFFFFF;        // white
    COLORREF secondFillColor = 0xFFFFFF;
    int fillStyle = kFillSolid;
    QString fontName = QStringLiteral("Liberation Sans");
    float fontSize = 10;
    COLORREF textColor = 0;
    float textAngle = 0;                  // degrees, anticlockwise
    bool autoSizeText = false;            // property 64
    int textAlignH = 0;                   // property 72: 0 left, 3 centre (others: right)
    int textAlignV = 0;                   // property 73: 0 top, 1 centre (others: bottom)
    int singleLine = 1;                   // property 74: 1 one line, clipped
    int property55 = 1;                   // 0: no outline around a picture or text box
    int flags = 0;                        // property 84
    LineEnd ends[2];
    bool operator==(const Attributes &) const = default;
};

constexpr bool isReservedHandle(int handle) { return handle > 0 && handle < kFirstObjectHandle; }
// True for the types whose geometry is their points.
constexpr bool isLineType(int type)
{
    return type == kTypeLine || type == kTypePolyline || type == kTypeFreehand
        || type == kTypeCurve || type == kTypeConnector;
}
constexpr bool isEllipseType(int type)
{
    return type == kTypeEllipse || type == kTypeOutlineEllipse30
        || type == kTypeOutlineEllipse31 || type == kTypeOutlineEllipse34;
}

} // namespace platform::canvas
