/* The peer: a bare GTK 3 open dialog, as a program of its own would show it.
   It shows one dialog in FOLDER for each line read on standard input and, as
   soon as it has the chosen path, prints "NANOSECONDS PATH" (an empty path
   when cancelled), the time on CLOCK_MONOTONIC, the clock of Java's
   System.nanoTime. One process shows them all, warm like the Java VM. With
   --after-destroy it prints once the dialog is taken down, as the library
   returns.
   Usage: bare_chooser FOLDER [--after-destroy] */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

/* The window is gone before the next request is read. */
static void takeDown(GtkWidget* dialog) {
  gtk_widget_destroy(dialog);
  gdk_display_flush(gdk_display_get_default());
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "--after-destroy") != 0)) {
    fprintf(stderr, "usage: bare_chooser FOLDER [--after-destroy]\n");
    return 2;
  }
  const gboolean afterDestroy = argc == 3;
  gtk_init(NULL, NULL);
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new("bare chooser", NULL, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, NULL);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), argv[1]);
    gchar* path = NULL;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
      path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    }
    if (afterDestroy) takeDown(dialog);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    printf("%lld %s\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, path != NULL ? path : "");
    fflush(stdout);
    g_free(path);
    if (!afterDestroy) takeDown(dialog);
  }
  return 0;
}
