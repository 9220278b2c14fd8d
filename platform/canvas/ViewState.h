#pragma once
// The view and output settings of a canvas. They live with the drawing so that
// a canvas without a view keeps what its callers wrote and reads it back; the
// view, when there is one, obeys them.
#include "platform/system/ColorRef.h"

#include <QMap>

namespace platform::canvas {

struct ViewState {
    float scrollX = 0, scrollY = 0;     // pixel offset of the view's top-left (drawing units x zoom)
    float zoom = 1;
    float viewWidth = 0, viewHeight = 0;
    int extentLeft = 0, extentTop = 0, extentRight = 0, extentBottom = 0;
    float drawingWidth = 0, drawingHeight = 0;
    COLORREF backColor = 0xFFFFFF;
    COLORREF backShadeColor = 0xFFFFFF;
    int property17 = 0;                 // option bits, stored
    int fitWidth = 0;                   // property 21: 1 fits the view width to the window
    int mouseMode = 0;                  // property 31: 11 while printing turns interaction off
    int fitPolicy = 0;                  // property 32: 0 none, 1 fit drawing size, 2 fit all objects
    int property33 = 0;                 // stored
    bool viewOnly = false;              // property 37
    bool keepCentreOnZoom = false;      // property 176
    int property180 = 0;                // stored
    QMap<int, COLORREF> colorTable;     // property 178, stored
    int drawTool = 0;
    int drawOptions = 0;
    int dragMode = 0, dropMode = 0;
    int outputOptions = 0;
    int printLeft = 0, printTop = 0, printWidth = 0, printHeight = 0;
    int eventMask = -1;                 // bits per event; 0 none, -1 all
    bool redraw = true;
};

} // namespace platform::canvas
