// Teachings screen behaviour that joins the book with the dream editor.
