// The "Resize image" dialog: the pixel size of an image, with its aspect
// ratio kept while "Preserve aspect ratio" is checked.
#pragma once

#include "ui/frmSimple.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QSpinBox;

class TFormResizeBitmap : public TFormSimple {
public:
    TFormResizeBitmap(int width, int height, bool showInfo, QWidget* owner = nullptr);

    QLabel* lInfo = nullptr;
    QGroupBox* gpCurrentSize = nullptr;
    QLabel* lCurrentSize = nullptr;
    QGroupBox* gpNewSize = nullptr;
    QSpinBox* eWidth = nullptr;
    QSpinBox* eHeight = nullptr;
    QCheckBox* chRatio = nullptr;

    int NewWidth() const;
    int NewHeight() const;

private:
    void widthChanged();
    void heightChanged();
    int m_width;
    int m_height;
    double m_ratio;   // width / height
    bool m_changing = false;
};

// True when closed with OK; then the new size (each at least 1) is returned.
bool ShowResizeImage(int width, int height, bool showInfo, int& newWidth, int& newHeight);
