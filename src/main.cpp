#include <QApplication>

#include "app/core/YorbDebugLog.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Yorb"));
    QApplication::setApplicationName(QStringLiteral("Kolvi"));
    kolvi::YorbDebugLog::shared().log(kolvi::YorbDebugLog::Category::info, QStringLiteral("launch"));
    return 0;
}
