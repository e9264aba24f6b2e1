// Writes the program's own workbook templates of the Intrastat declarations,
// IntraStatR.xlsx (arrivals) and IntraStatS.xlsx (dispatches), into the
// folder given: one worksheet "Sheet1" with the captions beside the cells the
// program fills and a date style on B30. Run at build time; the statistics
// office's own forms saved as .xlsx may take their place beside the program.
//
// Usage: MakeIntraStatTemplates <folder>

#include <xlsxwriter.h>

#include <cstdio>
#include <string>

namespace {

struct Caption {
  int row; // from 0
  int column;
  const char* text;
};

// Captions in cells the program never fills.
constexpr Caption kCaptions[] = {
    {2, 4, "Година"},
    {2, 7, "Месец"},
    {2, 11, "Вид"},
    {4, 7, "Брой редове"},
    {7, 0, "ИД на ИС оператора (БУЛСТАТ)"},
    {9, 0, "ИД на ИС оператора (ЕГН, ЛНЧ, служебен номер)"},
    {11, 0, "Наименование (фирма) на ИС оператора"},
    {7, 4, "ИД на третата декларираща страна (БУЛСТАТ)"},
    {9, 4, "ИД на третата декларираща страна (ЕГН, ЛНЧ, служебен номер)"},
    {11, 4, "Наименование (фирма) на третата декларираща страна"},
    {16, 0, "Обща фактурна стойност в лв."},
    {18, 0, "Обща статистическа стойност в лв."},
    {22, 0, "Трите имена на лицето, изготвило декларацията"},
    {24, 0, "Телефон на лицето"},
    {29, 0, "Дата"},
};

bool makeTemplate(const std::string& path, const char* title)
{
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (!workbook) {
    return false;
  }
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  format_set_font_size(bold, 12);
  lxw_format* caption = workbook_add_format(workbook);
  format_set_italic(caption);
  lxw_format* date = workbook_add_format(workbook);
  format_set_num_format(date, "dd.mm.yyyy");
  worksheet_set_column(sheet, 0, 0, 30, nullptr);
  worksheet_set_column(sheet, 4, 4, 30, nullptr);
  worksheet_write_string(sheet, 0, 0, title, bold);
  for (const Caption& c : kCaptions) {
    worksheet_write_string(sheet, lxw_row_t(c.row), lxw_col_t(c.column), c.text, caption);
  }
  worksheet_write_blank(sheet, 29, 1, date); // B30: today's date
  return workbook_close(workbook) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  if (!makeTemplate(folder + "/IntraStatR.xlsx", "Декларация \"Пристигания\" (ИНТРАСТАТ)") ||
      !makeTemplate(folder + "/IntraStatS.xlsx", "Декларация \"Изпращания\" (ИНТРАСТАТ)")) {
    std::fprintf(stderr, "The templates could not be written into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
