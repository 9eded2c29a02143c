// What the window is timed against: a Qt dialog of the same size with a label and a button,
// which loads the fonts a text needs and paints as a dialog does, and nothing more.
//   kestra_reference_dialog WIDTH HEIGHT

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Disk space of drives C: to Z:"));
    auto* quit = new QPushButton("Quit");
    QObject::connect(quit, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(quit);
    if (argc == 3) {
        dialog.setFixedSize(static_cast<int>(std::strtol(argv[1], nullptr, 10)),
                            static_cast<int>(std::strtol(argv[2], nullptr, 10)));
    }
    dialog.show();
    return QApplication::exec();
}
